#include "SpreadsheetWorkbook.h"

#include "SpreadsheetXml.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace spreadsheet {

namespace {

// A cell's text as the file holds it. Readers turn every _xHHHH_ into the
// character HHHH (the library writes control characters that way), so text
// that could read as such an escape gets its underscore escaped as _x005F_
// and reads back as written. The closing underscore is not required: the
// library's own escape of a control character right after "_xHHHH" would
// supply one.
//
// The library escapes the control characters XML 1.0 does not allow, but
// passes U+FFFE, U+FFFF and a surrogate that is not half of a pair raw (the
// file would not be XML), and NUL would end the text it is handed: those get
// their _xHHHH_ escape here.
QByteArray CellText(const QString& text) {
    static const QRegularExpression kLooksEscaped(QStringLiteral("_(?=x[0-9A-Fa-f]{4})"));
    QString escaped = text;
    if (text.contains(QLatin1String("_x"))) escaped.replace(kLooksEscaped, QStringLiteral("_x005F_"));
    QString out;
    out.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        const ushort u = escaped.at(i).unicode();
        if (XmlForbidsAt(escaped, i) && (u == 0 || u >= 0x20)) {
            out += QStringLiteral("_x%1_").arg(QString::number(u, 16).toUpper(), 4, QLatin1Char('0'));
        } else {
            out += escaped.at(i);
        }
    }
    return out.toUtf8();
}

// Writes every sheet and cell into a file the library creates at `path`.
bool WriteXlsx(const Sheets& sheets, const QByteArray& path) {
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) return false;
    bool ok = true;
    for (int p = 1; ok && p <= sheets.Count(); ++p) {
        const Sheet* sheet = sheets.Item(p);
        lxw_worksheet* out = workbook_add_worksheet(book, sheet->Name().toUtf8().constData());
        if (!out) {
            ok = false;
            break;
        }
        for (const auto& cell : sheet->AllCells()) {
            const lxw_error e = worksheet_write_string(out, static_cast<lxw_row_t>(cell.first.first - 1),
                                                       static_cast<lxw_col_t>(cell.first.second - 1),
                                                       CellText(cell.second).constData(), nullptr);
            if (e != LXW_NO_ERROR) {
                ok = false;
                break;
            }
        }
    }
    // Closing writes the file and frees the workbook, also after an error.
    return workbook_close(book) == LXW_NO_ERROR && ok;
}

}  // namespace

Workbook::Workbook() { m_sheets.Add(nullptr); }

bool Workbook::SaveAs(const QString& path) const {
    const QFileInfo target(path);
    if (target.fileName().isEmpty()) return false;
    QTemporaryFile temporary(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open()) return false;
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    // Only the name is kept: the library creates the file itself, with the
    // permissions any new file of the user gets (the reserved one is 0600).
    QFile::remove(temporaryPath);
    const QByteArray from = QFile::encodeName(temporaryPath);
    if (!WriteXlsx(m_sheets, from) ||
        std::rename(from.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temporaryPath);
        return false;
    }
    return true;
}

}  // namespace spreadsheet
