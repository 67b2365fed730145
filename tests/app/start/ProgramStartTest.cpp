/*
 * Tests ProgramStart's start-up helpers. LibraryPaths keeps the toolkit's own plugin paths first,
 * then appends fixed subfolders of "plugins" under the program folder. ProgramFolder follows the
 * running binary, not the working folder. CrashOptions places the report program beside the
 * binary, the logs under the app data folder and the fallback in the runtime folder.
 * ApplicationFont is checked for its family and size.
 */
#include "ProgramStart.h"

#include "CUtil.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(ProgramStartTest, PluginFoldersFollowTheToolkitsOwnPaths) {
    const QStringList toolkit = {"/usr/lib/qt5/plugins", "/elsewhere"};
    EXPECT_EQ(ProgramStart::LibraryPaths(toolkit, "/opt/v"),
              (QStringList{"/usr/lib/qt5/plugins", "/elsewhere", "/opt/v/plugins/iconengines",
                           "/opt/v/plugins/imageformats", "/opt/v/plugins/platforms", "/opt/v/plugins/plugins",
                           "/opt/v/plugins/printsupport", "/opt/v/plugins/translations", "/opt/v/plugins"}));
    // With no toolkit paths, the program's own subfolders come first.
    EXPECT_EQ(ProgramStart::LibraryPaths({}, "/opt/v").first(), "/opt/v/plugins/iconengines");
}

TEST(ProgramStartTest, ProgramFolderIsTheRunningProgramsWhateverTheWorkingFolder) {
    const QString before = QDir::currentPath();
    // The working folder is moved to root and restored before the assertion, so a failure can't
    // leave it changed for later tests.
    QDir::setCurrent(QDir::rootPath());
    const QString folder = ProgramStart::ProgramFolder();
    QDir::setCurrent(before);
    // Comparing canonical paths lets links and relative parts compare equal.
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(testsupport::BinDir()).canonicalFilePath());
}

TEST(ProgramStartTest, CrashTracesGoToTheTempFolderTheLogAndTheReportProgramBesideUs) {
    const CrashHandlerOptions options = ProgramStart::CrashOptions("/opt/v");
    EXPECT_EQ(options.report_program, "/opt/v/crash-report");
    EXPECT_EQ(options.log_folder, CUtil::AppDataPath() + "/Vuvaziv");
    EXPECT_EQ(options.temp_folder.back(), '/');
    // The tests' runtime folder is a private one.
    EXPECT_EQ(options.fallback_folder, QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")).toStdString());
    // With an empty program folder, no report program path is formed.
    EXPECT_TRUE(ProgramStart::CrashOptions(QString()).report_program.empty()) << "no folder, no program";

    const QFont font = ProgramStart::ApplicationFont();
    EXPECT_EQ(font.family(), "Arial Unicode");
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_FALSE(font.bold());
}
