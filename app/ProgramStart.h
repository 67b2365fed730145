#pragma once

#include "CrashHandler.h"

#include <QFont>
#include <QString>
#include <QStringList>

// What main prepares before the main window exists: the toolkit's library
// paths, the application font and where a crash leaves its traces.
class ProgramStart {
public:
    // The crash-report program's file name, in the program folder. It is not
    // part of this system; a missing one is harmless.
    static const char* const kCrashReportProgram;

    // The folder of the running program (from /proc/self/exe, which does not
    // depend on how the program was started); empty when it can't be read.
    static QString ProgramFolder();

    // The toolkit's own paths first, then the program folder's plug-in
    // folders, in a fixed order.
    static QStringList LibraryPaths(const QStringList& toolkit_paths, const QString& program_folder);

    // "Arial Unicode", 10 points, not bold.
    static QFont ApplicationFont();

    // The dump under the user's temporary folder (else under the user's
    // runtime or cache folder), the line in the process log, the report
    // program beside this one.
    static CrashHandlerOptions CrashOptions(const QString& program_folder);
};
