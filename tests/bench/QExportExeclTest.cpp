/*
 * Tests for QExportExecl that write workbooks into a fresh folder and read them back with
 * benchtest::XlsxContent. Open only names the target and Save writes it, so cells, sheet order and
 * escaping are checked in the saved file. Invalid sheet names, positions and cells are ignored.
 * Save leaves no temporary file behind, and when the new file can't be written the earlier one
 * stays as it was.
 */
#include "QExportExecl.h"

#include "BenchTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class ExportExecl : public ::testing::Test {
protected:
    QString folder = benchtest::NewFolder();
    QString Path(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    QStringList FolderFiles() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
};

// AddSheet(name, n) puts the sheet right after the one at position n, counted from 1, and makes it
// current. So Second follows Sheet1, Third then goes between them, and Last at 3 goes after
// Second, at the end and empty.
TEST_F(ExportExecl, CellsAndSheetOrderReachTheFile) {
    QExportExecl book;
    const QString path = Path("export.xlsx");
    ASSERT_TRUE(book.Open(path));
    EXPECT_FALSE(QFileInfo::exists(path));  // nothing written before Save
    book.SetCell(1, 1, QStringLiteral("Header"));
    // The trailing space must come back unchanged.
    book.SetCell(2, 3, QStringLiteral("51 "));
    book.SetCell(3, 2, QString::fromUtf8("Leistung \xC3\xBC \xE2\x82\xAC"));
    book.SetCell(4, 1, QStringLiteral("two\nlines & <tags>"));
    book.SetCell(5, 1, QStringLiteral("bell\a"));  // written in the format's own escape
    book.SetCell(1, 1, QStringLiteral("Header again"));  // replaces
    book.AddSheet(QStringLiteral("Second"), 1);           // after Sheet1, and current
    book.SetCell(1, 1, QStringLiteral("on second"));
    book.AddSheet(QStringLiteral("Third"), 1);  // right after the one at 1: between
    book.SetCell(2, 2, QStringLiteral("on third"));
    book.AddSheet(QStringLiteral("Last"), 3);
    ASSERT_TRUE(book.Save(path));
    EXPECT_EQ(benchtest::XlsxContent(path),
              QStringList({"sheet:Sheet1", "A1=\"Header again\"", "C2=\"51 \"",
                           QString::fromUtf8("B3=\"Leistung \xC3\xBC \xE2\x82\xAC\""),
                           "A4=\"two\\nlines & <tags>\"", "A5=\"bell\\u0007\"", "sheet:Third", "B2=\"on third\"", "sheet:Second",
                           "A1=\"on second\"", "sheet:Last"}));
    EXPECT_EQ(FolderFiles(), QStringList({"export.xlsx"}));  // no temporary file left
    // Once closed, SetCell is ignored and Save fails without creating a file.
    book.Close();
    book.Close();  // twice: nothing
    EXPECT_FALSE(book.IsOpen());
    book.SetCell(1, 1, QStringLiteral("closed"));
    EXPECT_FALSE(book.Save(Path("after-close.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(Path("after-close.xlsx")));
}

// Texts that look like the format's _xHHHH_ escape, or hold characters that
// need one, read back as written.
TEST_F(ExportExecl, TrickyCellsReadBackAsWritten) {
    // The reader turns every _xHHHH_ back into its character, so texts that merely look like one
    // must be escaped by the library to read back as written.
    const QString cells[] = {
        QStringLiteral("_x0041_"),       QStringLiteral("_x005F_"),       QStringLiteral("_x005f_"),
        QStringLiteral("_x0041_x0042_"), QStringLiteral("__x0041__"),     QStringLiteral("a_x0041_b_x00e9_c"),
        QStringLiteral("_x0007_\a"),     QStringLiteral("_x0000_"),       QStringLiteral("_X0041_"),
        QStringLiteral("_x004_"),        QStringLiteral("_x00411_"),      QStringLiteral("_xGGGG_"),
        QStringLiteral("_x0041"),        QStringLiteral("x0041_"),        QStringLiteral("_x_"),
        QStringLiteral("_"),             QStringLiteral("tab\tand\r\n"), QString::fromUtf8("_x00FC_ \xC3\xBC"),
        // The library escapes a control character, which closes an "_xHHHH" before it.
        QStringLiteral("_x0041\a"),     QStringLiteral("b_x00e9\a_x0042_"),
        // Characters XML forbids: the two non-characters, lone surrogates and
        // NUL (which would end the text); a character past U+FFFF stays raw.
        QStringLiteral("non\uFFFEchar\uFFFF"), QStringLiteral("_x0041\uFFFF_x0042_"),
        QStringLiteral("hi ") + QChar(0xD800) + QStringLiteral(" lo ") + QChar(0xDC00),
        QStringLiteral("reversed ") + QChar(0xDC00) + QChar(0xD800), QStringLiteral("nul") + QChar(0) + "end",
        QString::fromUtf8("astral \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"),
    };
    QExportExecl book;
    const QString path = Path("tricky.xlsx");
    ASSERT_TRUE(book.Open(path));
    QStringList expected = {QStringLiteral("sheet:Sheet1")};
    // Pre-incremented, so the texts go to A1, A2 and so on.
    int row = 0;
    for (const QString& text : cells) {
        book.SetCell(++row, 1, text);
        // The reader's form: the text as a JSON string.
        QString json = text;
        json.replace(QLatin1String("\\"), QLatin1String("\\\\"))
            .replace(QLatin1String("\a"), QLatin1String("\\u0007"))
            .replace(QLatin1String("\t"), QLatin1String("\\t"))
            .replace(QLatin1String("\r"), QLatin1String("\\r"))
            .replace(QLatin1String("\n"), QLatin1String("\\n"))
            .replace(QChar(0), QLatin1String("\\u0000"))
            .replace(QChar(0xD800), QLatin1String("\\ud800"))
            .replace(QChar(0xDC00), QLatin1String("\\udc00"));
        expected << QStringLiteral("A%1=\"%2\"").arg(row).arg(json);
    }
    ASSERT_TRUE(book.Save(path));
    EXPECT_EQ(benchtest::XlsxContent(path), expected);
}

// Refused names: empty, with / [ ] ? : * or \, starting and ending in a quote, with a control or
// XML-forbidden character, "history", longer than 31 characters, or equal to an existing name
// apart from case ("DATA", "sheet1").
TEST_F(ExportExecl, InvalidSheetsAndCellsChangeNothing) {
    QExportExecl book;
    ASSERT_TRUE(book.Open(Path("checked.xlsx")));
    book.AddSheet(QStringLiteral("Data"), 1);
    for (const QString& name :
         {QString(), QStringLiteral("a/b"), QStringLiteral("a[1]"), QStringLiteral("why?"), QStringLiteral("x:y"),
          QStringLiteral("star*"), QStringLiteral("back\\slash"), QStringLiteral("'quoted'"),
          QStringLiteral("tab\there"), QStringLiteral("history"), QString(32, QLatin1Char('n')),
          QStringLiteral("DATA"), QStringLiteral("sheet1"),
          // Characters XML forbids: refused, as a control character is.
          QStringLiteral("non\uFFFEchar"), QStringLiteral("\uFFFF"), QStringLiteral("nul") + QChar(0) + "end",
          QStringLiteral("hi ") + QChar(0xD800), QChar(0xDC00) + QStringLiteral(" lo"),
          QStringLiteral("reversed ") + QChar(0xDC00) + QChar(0xD800)}) {
        book.AddSheet(name, 1);
    }
    // With two sheets, 0, -1, 3 and 100 are all refused, while 3 is taken once a third sheet
    // exists.
    for (int position : {0, -1, 3, 100}) book.AddSheet(QStringLiteral("Elsewhere"), position);
    book.AddSheet(QString(31, QLatin1Char('n')), 2);  // the longest name is fine
    book.AddSheet(QString::fromUtf8("astral \xF0\x9F\x98\x80"), 3);  // so is a character past U+FFFF
    // Rows run from 1 to 1048576 and columns from 1 to 16384; only the last cell, XFD1048576, is
    // in range, and it lands on the current sheet, the astral one.
    book.SetCell(0, 1, QStringLiteral("row 0"));
    book.SetCell(1, 0, QStringLiteral("column 0"));
    book.SetCell(1048577, 1, QStringLiteral("below the last row"));
    book.SetCell(1, 16385, QStringLiteral("after the last column"));
    book.SetCell(1048576, 16384, QStringLiteral("last cell"));
    ASSERT_TRUE(book.Save(Path("checked.xlsx")));
    EXPECT_EQ(benchtest::XlsxContent(Path("checked.xlsx")),
              QStringList({"sheet:Sheet1", "sheet:Data", "sheet:" + QString(31, QLatin1Char('n')),
                           QString::fromUtf8("sheet:astral \xF0\x9F\x98\x80"), "XFD1048576=\"last cell\""}));
}

// Open refuses a path that already exists, and since the book never opened, the later Save fails
// and the file keeps its content.
TEST_F(ExportExecl, OpenRefusesExistingFilesAndMissingApplications) {
    const QString existing = Path("mine.xlsx");
    ASSERT_TRUE(benchtest::WriteFile(existing, "the user's own workbook"));
    QExportExecl book;
    EXPECT_FALSE(book.Open(existing));
    EXPECT_FALSE(book.IsOpen());
    book.SetCell(1, 1, QStringLiteral("x"));
    EXPECT_FALSE(book.Save(existing));
    EXPECT_EQ(testsupport::ReadFile(existing), "the user's own workbook");

    // The factory returns no spreadsheet::Application, so Open fails and the later calls must do
    // nothing.
    QExportExecl none(nullptr, [] { return std::unique_ptr<spreadsheet::Application>(); });
    EXPECT_FALSE(none.Open(Path("new.xlsx")));
    EXPECT_FALSE(none.IsOpen());
    none.AddSheet(QStringLiteral("x"), 1);
    none.Close();
    none.Close();
}

// A second Save may replace the book's own earlier file. A 40000-character cell is over a cell's
// limit, so that Save fails and the earlier content stays; a save into a missing folder fails too,
// and neither leaves a stray file.
TEST_F(ExportExecl, SaveReplacesOnlyWithACompleteFile) {
    QExportExecl book;
    const QString path = Path("report.xlsx");
    ASSERT_TRUE(book.Open(path));
    book.SetCell(1, 1, QStringLiteral("first"));
    ASSERT_TRUE(book.Save(path));
    book.SetCell(1, 1, QStringLiteral("second"));
    ASSERT_TRUE(book.Save(path));  // over its own earlier file
    EXPECT_EQ(benchtest::XlsxContent(path), QStringList({"sheet:Sheet1", "A1=\"second\""}));

    book.SetCell(2, 1, QString(40000, QLatin1Char('x')));  // beyond what a cell holds
    EXPECT_FALSE(book.Save(path));
    EXPECT_EQ(benchtest::XlsxContent(path), QStringList({"sheet:Sheet1", "A1=\"second\""}));
    EXPECT_FALSE(book.Save(Path("missing/report.xlsx")));
    EXPECT_EQ(FolderFiles(), QStringList({"report.xlsx"}));
}

}  // namespace
