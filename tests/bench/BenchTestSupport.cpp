#include "BenchTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace benchtest {

QString NewFolder() {
    static int counter = 0;
    QString path;
    do {
        path = testsupport::HomeDir() + QStringLiteral("/bench-%1").arg(++counter);
    } while (QFileInfo::exists(path));
    QDir().mkpath(path);
    return path;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

}  // namespace benchtest
