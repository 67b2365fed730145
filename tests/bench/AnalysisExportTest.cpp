#include "QWindowAnaysis.h"

#include "BenchTestSupport.h"
#include "CMsgData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include <dirent.h>

namespace {

const char* const kSqliteTemplate = "DRIVER={SQLite3};DATABASE=%1";

QWindowAnaysis::Record Packet(std::vector<uint8_t> bytes, const char* text) {
    auto r = std::make_shared<CMsgData>();
    std::copy(bytes.begin(), bytes.end(), r->m_data);
    r->m_data_length = static_cast<uint8_t>(bytes.size());
    r->m_text = text;
    return r;
}

// The sheet's rows read back through a connection of its own; one text per
// row, cells joined by '|'; "<no sheet>" when the file has none.
QStringList ReadBack(const QString& path) {
    QStringList rows;
    const QString name = QStringLiteral("readback");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(QString::fromLatin1(kSqliteTemplate).arg(path));
        if (!db.open()) {
            rows << QStringLiteral("<no file>");
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT Header, Msg, Checksum, Comment FROM [Sheet1] ORDER BY rowid")))
                rows << QStringLiteral("<no sheet>");
            while (query.next()) {
                QStringList cells;
                for (int c = 0; c < 4; ++c)
                    cells << (query.value(c).isNull() ? QStringLiteral("NULL") : query.value(c).toString());
                rows << cells.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// A folder's entries as the bytes of their names (Qt's listing skips names
// that are no text in the locale's encoding), sorted.
std::vector<std::string> RawEntries(const QString& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return {"<no folder>"};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

class AnalysisExport : public ::testing::Test {
protected:
    QWindowAnaysis window;
    QString folder = benchtest::NewFolder();

    void SetUp() override {
        window.Timer()->stop();
        window.SetConnectionTemplate(QString::fromLatin1(kSqliteTemplate));
    }
    void Feed(std::list<QWindowAnaysis::Record> records) {
        window.AddPackets(records);
        window.on_timer();
    }
};

TEST_F(AnalysisExport, RowsReachTheSheetAndReplaceItOnTheNextExport) {
    EXPECT_EQ(QWindowAnaysis(nullptr).ConnectionTemplate(),
              QStringLiteral("DRIVER={Microsoft Excel Driver (*.xls)};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;"
                             "CREATE_DB=\"%1\";DBQ=%1"));
    const QString path = folder + QStringLiteral("/packets.db");
    ASSERT_TRUE(window.ExportToExcel(path));  // an empty table: the sheet alone
    EXPECT_EQ(ReadBack(path), QStringList());

    Feed({Packet({0x51, 0x0A, 0xFF, 0x00, 0xC4}, "Configuration 'quoted'; DROP TABLE [Sheet1]"),
          Packet({0x01, 0x80}, ""), Packet({0x03}, "\xC3\xBC")});
    ASSERT_TRUE(window.ExportToExcel(path));
    EXPECT_EQ(ReadBack(path), QStringList({"51 |0A FF 00 |C4|Configuration 'quoted'; DROP TABLE [Sheet1]",
                                           "01 ||80|", QString::fromUtf8("03 |||\xC3\xBC")}));

    window.Clear();
    Feed({Packet({0x04, 0x40, 0x44}, "ReceivedPower")});
    ASSERT_TRUE(window.ExportToExcel(path));  // the sheet is dropped and made again
    EXPECT_EQ(ReadBack(path), QStringList({"04 |40 |44|ReceivedPower"}));
}

TEST_F(AnalysisExport, FailuresReturnFalse) {
    Feed({Packet({0x01, 0x80}, "x")});
    window.SetConnectionTemplate(QStringLiteral("DRIVER={No Such Driver};DATABASE=%1"));
    EXPECT_FALSE(window.ExportToExcel(folder + QStringLiteral("/none.db")));
    window.SetConnectionTemplate(QString::fromLatin1(kSqliteTemplate));
    EXPECT_FALSE(window.ExportToExcel(folder + QStringLiteral("/missing/folder.db")));
    EXPECT_FALSE(window.ExportToExcel(QString()));

    // A sheet that can be neither dropped nor created: no row goes in.
    const QString blocked = folder + QStringLiteral("/blocked.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("setup"));
        db.setDatabaseName(QString::fromLatin1(kSqliteTemplate).arg(blocked));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE VIEW Sheet1 AS SELECT 1 AS Header"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    EXPECT_FALSE(window.ExportToExcel(blocked));
}

TEST_F(AnalysisExport, PathsThatWouldChangeTheConnectionStringAreRefused) {
    Feed({Packet({0x01, 0x80}, "x")});
    for (const char* name : {"a\"b.db", "a;b.db", "a{b.db", "a}b.db", "a\nb.db", "a\tb.db", "a\x7f" "b.db",
                             "x.db;DRIVER={SQLite}"}) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_FALSE(window.ExportToExcel(path)) << name;
        EXPECT_FALSE(QFileInfo::exists(path)) << name;
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The ODBC driver manager hands a name with characters beyond ASCII to the
// driver changed (cut short, or as Latin-1 or the low byte of each
// character), so the rows would land in another file: such paths are refused
// and nothing is written anywhere. ASCII names, spaces and quotes included,
// land at the exact path.
TEST_F(AnalysisExport, FilesLandAtTheNamedPathOrNowhere) {
    Feed({Packet({0x01, 0x80}, "x")});
    const QString nonAscii = folder + QString::fromUtf8("/Ordner \xC3\xA4");
    ASSERT_TRUE(QDir().mkpath(nonAscii));
    for (const QString& path :
         {folder + QString::fromUtf8("/packets \xC3\xA4.sqlite"), folder + QString::fromUtf8("/\xC3\xA4\xC3\xA4.sqlite"),
          folder + QString::fromUtf8("/\xE2\x82\xAC.sqlite"), folder + QString::fromUtf8("/\xF0\x9F\x93\x88.sqlite"),
          folder + QString::fromUtf8("/packets\xC2\xA0.sqlite"), nonAscii + QStringLiteral("/packets.sqlite")}) {
        EXPECT_FALSE(window.ExportToExcel(path)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(RawEntries(folder), std::vector<std::string>({"Ordner \xC3\xA4"}));
    EXPECT_EQ(RawEntries(nonAscii), std::vector<std::string>());

    const QString ascii = folder + QStringLiteral("/packets 'one' ~.sqlite");
    ASSERT_TRUE(window.ExportToExcel(ascii));
    EXPECT_EQ(ReadBack(ascii), QStringList({"01 ||80|x"}));
    EXPECT_EQ(RawEntries(folder), std::vector<std::string>({"Ordner \xC3\xA4", "packets 'one' ~.sqlite"}));
}

}  // namespace
