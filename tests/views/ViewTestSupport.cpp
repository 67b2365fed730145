/*
 * Makes a new numbered folder under the test home folder on each call, creating it on disk.
 */
#include "ViewTestSupport.h"

#include "TestSupport.h"

#include <QDir>

namespace viewtest {

std::string FreshCaptureDir() {
    static int n = 0;
    const QString dir = testsupport::HomeDir() + QStringLiteral("/captures/%1/").arg(++n);
    QDir().mkpath(dir);
    return dir.toStdString();
}

}  // namespace viewtest
