#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace benchtest {

// A fresh empty folder under the test's private home; each call a new one.
QString NewFolder();

// Writes `bytes` as the whole file; false when it can't.
bool WriteFile(const QString& path, const QByteArray& bytes);

// What an .xlsx file holds, read with python3's zipfile: "sheet:<name>" for
// each sheet in tab order, each followed by "<cell>=<JSON text of its value>"
// ("A1=\"Header\""), its _xHHHH_ escapes decoded as spreadsheet programs
// decode them. First a line "error:<part>: <message>" for each XML part that
// is not well-formed XML; one line "error:<message>" when it can't be read.
QStringList XlsxContent(const QString& path);

}  // namespace benchtest
