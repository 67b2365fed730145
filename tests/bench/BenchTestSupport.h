#pragma once

#include <QByteArray>
#include <QString>

namespace benchtest {

// A fresh empty folder under the test's private home; each call a new one.
QString NewFolder();

// Writes `bytes` as the whole file; false when it can't.
bool WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace benchtest
