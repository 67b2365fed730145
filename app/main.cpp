// Vuvaziv: the analyzer's main program.

#include "CrashHandler.h"
#include "LogFile.h"
#include "MainWindow.h"
#include "ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The plug-in folders beside the program must be known before the
    // application object loads its platform plug-in.
    const QString folder = ProgramStart::ProgramFolder();
    QCoreApplication::setLibraryPaths(ProgramStart::LibraryPaths(QCoreApplication::libraryPaths(), folder));

    QApplication app(argc, argv);
    QApplication::setFont(ProgramStart::ApplicationFont());
    CrashHandler::Install(ProgramStart::CrashOptions(folder));
    LogFile::AttachDeviceLink();
    int result = 0;
    {
        MainWindow window;
        // From here a crash appends to this run's log by its path.
        CrashHandler::SetLogPath(LogFile::Instance()->Path());
        window.show();
        result = app.exec();
    }
    return result;
}
