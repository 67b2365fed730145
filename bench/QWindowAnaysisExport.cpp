// The packet-analysis window's spreadsheet export through ODBC.
#include "QWindowAnaysis.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QVariant>

#include <dlfcn.h>

const char* const QWindowAnaysis::kDefaultConnectionTemplate =
    "DRIVER={Microsoft Excel Driver (*.xls)};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB=\"%1\";DBQ=%1";

namespace {

const char* const kConnectionName = "excelexport";

// Whether the driver gets exactly this path. Refused: characters that would
// end the path's value or open another key in the connection string, and
// every character beyond ASCII: the driver manager turns the wide connection
// string into bytes for a driver without wide calls as it sees fit (UTF-8 cut
// short by the extra bytes, Latin-1, or the low byte of each UTF-16 unit), so
// the rows would land in a file of another name.
bool ReachesTheDriverUnchanged(const QString& path) {
    for (QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F || c == QLatin1Char('"') || c == QLatin1Char(';') ||
            c == QLatin1Char('{') || c == QLatin1Char('}'))
            return false;
    }
    return true;
}

// The ODBC driver manager loads and unloads its installer library with every
// connection; unloaded, the library's one-time allocations look like leaks
// of unknown code. Kept loaded for the life of the process.
void KeepOdbcInstallerLoaded() {
    static void* const handle = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)handle;
}

}  // namespace

bool QWindowAnaysis::ExportToExcel(const QString& path) {
    if (path.isEmpty() || !ReachesTheDriverUnchanged(path)) return false;
    KeepOdbcInstallerLoaded();
    const QString name = QLatin1String(kConnectionName);
    bool written = false;
    {
        // Every handle on the connection goes before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        if (db.isValid()) {
            db.setDatabaseName(m_connection_template.arg(path));
            if (db.open()) {
                written = WriteSheet(db);
                db.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}

bool QWindowAnaysis::WriteSheet(QSqlDatabase& db) const {
    {
        QSqlQuery drop(db);
        drop.exec(QStringLiteral("DROP TABLE [Sheet1]"));  // fails when there is none yet
    }
    {
        QSqlQuery create(db);
        if (!create.exec(QStringLiteral(
                "CREATE TABLE [Sheet1] (Header char(20), Msg char(50), Checksum char(20), Comment char(50))")))
            return false;
    }
    const char* const parameters[] = {":header", ":msg", ":checksum", ":comment"};
    for (int row = 0; row < m_row_count; ++row) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO [Sheet1] (Header, Msg, Checksum, Comment) "
                                      "VALUES (:header, :msg, :checksum, :comment)"));
        for (int column = 0; column < 4; ++column) {
            const QStandardItem* item = m_model->item(row, column);
            // An empty cell goes in as an empty text, not as NULL.
            QString text = item ? item->text() : QString();
            if (text.isNull()) text = QLatin1String("");
            insert.bindValue(QLatin1String(parameters[column]), text);
        }
        if (!insert.exec()) return false;
    }
    return true;
}
