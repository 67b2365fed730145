/*
 * Works out what main needs before any window exists: the running program's folder, the toolkit's
 * library search list with that folder's plug-in subfolders added, the application font, and the
 * crash handler's folders and report program. Each function is static and stands alone;
 * LibraryPaths and CrashOptions take the folder that ProgramFolder returned. CrashOptions leaves
 * the report program unset when that folder is empty.
 */
#include "ProgramStart.h"

#include "CUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

const char* const ProgramStart::kCrashReportProgram = "crash-report";

QString ProgramStart::ProgramFolder() {
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // symLinkTarget gives an empty string when the link can't be resolved, for example where /proc
    // is not mounted, so callers get an empty folder instead of a wrong one.
    if (program.isEmpty()) return QString();
    return QFileInfo(program).absolutePath();
}

QStringList ProgramStart::LibraryPaths(const QStringList& toolkit_paths, const QString& program_folder) {
    static const char* const kPluginFolders[] = {
        "/plugins/iconengines", "/plugins/imageformats", "/plugins/platforms", "/plugins/plugins",
        "/plugins/printsupport", "/plugins/translations", "/plugins",
    };
    QStringList paths = toolkit_paths;
    // Example: with the folder "/opt/app", seven entries follow the toolkit's own, from
    // "/opt/app/plugins/iconengines" to "/opt/app/plugins". The earlier entries keep their place
    // ahead of these.
    for (const char* folder : kPluginFolders) paths << program_folder + QLatin1String(folder);
    return paths;
}

QFont ProgramStart::ApplicationFont() {
    QFont font(QStringLiteral("Arial Unicode"), 10);
    font.setBold(false);
    return font;
}

CrashHandlerOptions ProgramStart::CrashOptions(const QString& program_folder) {
    CrashHandlerOptions options;
    options.temp_folder = CrashHandler::DefaultTempFolder();
    // The temporary folder is shared: when its dump folder is refused, the
    // user's own runtime folder (private by definition), else the cache.
    QString fallback = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (fallback.isEmpty()) fallback = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    options.fallback_folder = QFile::encodeName(fallback).toStdString();
    // The process log's folder (see LogFile::Instance).
    options.log_folder = CUtil::AppDataPath() + "/Vuvaziv";
    if (!program_folder.isEmpty()) {
        options.report_program = QFile::encodeName(program_folder + "/" + kCrashReportProgram).toStdString();
    }
    return options;
}
