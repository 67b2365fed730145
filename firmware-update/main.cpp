/*
 * Starts the firmware update window: Qt's plugin search paths are pointed at the executable's
 * folder before the application exists, an application-wide font is set, and the event loop runs
 * until the window closes.
 */
#include "ZerirovEdaviz.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QStringList>

// The firmware update program. It reads no arguments beyond its own path.
int main(int argc, char* argv[]) {
    const QString folder =
        argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() : QString();
    QStringList paths{folder + "/plugins/platforms", folder, folder + "/plugins/imageformats",
                      folder + "/plugins"};
    paths += QCoreApplication::libraryPaths();
    // This must run before the QApplication is built, because the platform plugin loads during its
    // construction; the folders next to the program come before Qt's default paths.
    QCoreApplication::setLibraryPaths(paths);

    QApplication app(argc, argv);
    QFont font(QStringLiteral("Arial Unicode"), 10);
    font.setBold(false);
    QApplication::setFont(font);

    ZerirovEdaviz window;
    window.show();
    return app.exec();
}
