/*
 * Keeps a workbook's sheets as owned pointers in tab order and turns the 1-based positions callers
 * use into vector indices. Add, Move and Rename find sheets through PositionOf, which compares
 * addresses, so a pointer from another workbook counts as absent. Add and Rename both go through
 * IsValidName, which checks a name against the file format's rules and against every sibling
 * sheet.
 */
#include "SpreadsheetSheets.h"

#include "SpreadsheetXml.h"

#include <QVector>

#include <algorithm>

namespace spreadsheet {

namespace {
constexpr int kMaxNameLength = 31;
}

Sheet* Sheets::Item(int position) const {
    if (position < 1 || position > Count()) return nullptr;
    return m_sheets[static_cast<size_t>(position - 1)].get();
}

int Sheets::PositionOf(const Sheet* sheet) const {
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == sheet) return static_cast<int>(i) + 1;
    return 0;
}

Sheet* Sheets::Add(const Sheet* before) {
    QString name;
    // Counting starts at Count() + 1 and goes up until a name is free: with Sheet1 and Sheet3
    // (Count 2), Sheet3 is taken, so the new sheet is Sheet4.
    for (int n = Count() + 1;; ++n) {
        name = QStringLiteral("Sheet%1").arg(n);
        if (IsValidName(name)) break;
    }
    const int at = PositionOf(before);
    // A null or foreign `before` gives position 0, so the new sheet goes last.
    const auto where = at > 0 ? m_sheets.begin() + (at - 1) : m_sheets.end();
    return m_sheets.insert(where, std::make_unique<Sheet>(name))->get();
}

void Sheets::Move(const Sheet* sheet, const Sheet* before) {
    const int from = PositionOf(sheet);
    // Moving a sheet before itself changes nothing.
    if (from == 0 || PositionOf(before) == 0 || sheet == before) return;
    std::unique_ptr<Sheet> moving = std::move(m_sheets[static_cast<size_t>(from - 1)]);
    m_sheets.erase(m_sheets.begin() + (from - 1));
    // The target is looked up again after the erase, since removing an earlier sheet moves
    // `before` down one place.
    m_sheets.insert(m_sheets.begin() + (PositionOf(before) - 1), std::move(moving));
}

bool Sheets::Rename(Sheet* sheet, const QString& name) {
    if (PositionOf(sheet) == 0 || !IsValidName(name, sheet)) return false;
    sheet->m_name = name;
    return true;
}

bool Sheets::IsValidName(const QString& name, const Sheet* sheet) const {
    // Counted in characters, as the file format counts them.
    const int length = name.toUcs4().size();
    if (length < 1 || length > kMaxNameLength) return false;
    // A character XML forbids can't stand raw in the file: refused, as a
    // control character is, rather than given an escape the name would show.
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() < 0x20 || XmlForbidsAt(name, i) || QStringLiteral("[]:*?/\\").contains(c)) return false;
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\''))) return false;
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0) return false;
    return std::none_of(m_sheets.begin(), m_sheets.end(), [&](const std::unique_ptr<Sheet>& other) {
        // `sheet` itself is skipped, so renaming a sheet to its own name in another letter case
        // succeeds.
        return other.get() != sheet && other->Name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace spreadsheet
