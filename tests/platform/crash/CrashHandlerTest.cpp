/*
 * Each case installs the crash handler in a gtest death-test child, crashes it in one of three
 * ways, and checks that the child dies of the expected signal. The parent then inspects what the
 * handler left behind: the report program's output file, the log folder and the dump file. SetUp
 * builds a fresh tree for every case, with tmp, log and elsewhere folders and a shell script that
 * stands in for the report program. The case fields decide the expected dump folder: Sniffer under
 * tmp, the fallback's Sniffer folder when tmp/Sniffer is a symlink, or no dump at all.
 */
#include "CrashHandler.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

namespace {

// Each crash kind is paired in kCases with the signal the child must die of: Segfault with
// SIGSEGV, Abort with SIGABRT, RaisedFpe with SIGFPE.
enum class Crash { Segfault, Abort, RaisedFpe };
enum class Folder { Missing, SymlinkElsewhere };

// One row of kCases. The signal field is what KilledBySignal expects; the three flags select
// whether the report script exists, whether a log path is preset and whether a fallback folder is
// given.
struct CrashCase {
    const char* name;
    Crash crash;
    int signal;
    Folder folder;
    bool report_program_exists;
    bool log_path_known;
    bool fallback_given;  // a private folder for when the temporary one is refused
};

// gtest calls this to print a parameter, so failure messages show the case name instead of the
// struct's raw bytes.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

// The _Exit(3) at the end is reached only if none of the crashes killed the process, and exiting
// that way makes the KilledBySignal check fail.
[[noreturn]] void CrashNow(Crash crash) {
    // No core file from the child: the sanitizer's shadow memory is huge.
    struct rlimit none {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    switch (crash) {
    case Crash::Segfault: {
        // Not null: the sanitizers would report a null store themselves.
        volatile int* bad = reinterpret_cast<volatile int*>(uintptr_t{16});
        *bad = 1;
        break;
    }
    case Crash::Abort:
        std::abort();
    case Crash::RaisedFpe:
        // A sent signal takes the same road as a kernel fault.
        std::raise(SIGFPE);
        break;
    }
    std::_Exit(3);
}

class CrashHandlerTest : public ::testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath("tmp");
        QDir(m_root.path()).mkpath("log");
        QDir(m_root.path()).mkpath("elsewhere");
        m_report_out = m_root.filePath("report.out");
        m_report = m_root.filePath("report.sh");
        QFile script(m_report);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes to report.out.part and then renames it, so WaitForReport never reads a
        // half-written file. For example, run with the single argument /r/a.dmp, it leaves
        // "1\n/r/a.dmp" with no trailing newline, which splits into exactly two items.
        script.write(("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + m_report_out + ".part' && mv '" +
                      m_report_out + ".part' '" + m_report_out + "'\n")
                         .toUtf8());
        script.close();
        // Owner-only read, write and execute, so the handler can run the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Polls up to 500 times at 10 ms, about 5 s in all, and then reads the file whether or not it
    // appeared.
    QString WaitForReport() {
        for (int i = 0; i < 500 && !QFileInfo::exists(m_report_out); ++i) QThread::msleep(10);
        return QString::fromStdString(testsupport::ReadFile(m_report_out));
    }

    QTemporaryDir m_root;
    QString m_report;
    QString m_report_out;
};

TEST_P(CrashHandlerTest, WritesDumpLogsAndStartsReportProgram) {
    const CrashCase& c = GetParam();
    const QString temp = m_root.filePath("tmp") + "/";
    const QString folder = temp + "Sniffer";
    if (c.folder == Folder::SymlinkElsewhere) {
        ASSERT_TRUE(QFile::link(m_root.filePath("elsewhere"), folder));
    }
    // A preset log with one earlier line, so the test can tell appending to the run's log apart
    // from creating a new log.
    const QString preset_log = m_root.filePath("log/log_2000-01-01 00-00-00.txt");
    if (c.log_path_known) {
        QFile log(preset_log);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("earlier line\r\n");
    }

    CrashHandlerOptions options;
    options.temp_folder = temp.toStdString();
    options.log_folder = m_root.filePath("log").toStdString();
    options.report_program = c.report_program_exists ? m_report.toStdString()
                                                     : m_root.filePath("no-such-program").toStdString();
    // Its parents don't exist yet: the handler makes them.
    if (c.fallback_given) options.fallback_folder = m_root.filePath("runtime/user").toStdString();
    // Where the dump should land: nowhere when the temporary folder is
    // refused and there is no fallback.
    const bool refused = c.folder == Folder::SymlinkElsewhere;
    // Segfault: Missing folder, so the dump goes to tmp/Sniffer. folder_is_symlink: refused with
    // no fallback, so no dump. folder_is_symlink_fallback: runtime/user/Sniffer.
    const QString dump_folder = !refused ? folder : c.fallback_given ? m_root.filePath("runtime/user/Sniffer") : QString();
    // The block runs in a forked child; everything after this statement runs in the parent once
    // the child has died.
    EXPECT_EXIT(
        {
            CrashHandler::Install(options);
            if (c.log_path_known) CrashHandler::SetLogPath(preset_log.toStdString());
            CrashNow(c.crash);
        },
        ::testing::KilledBySignal(c.signal), "");

    // The dump path: folder, the doubled slash, tag-date-time-pid-tid.dmp.
    const QRegularExpression name_form(QRegularExpression::escape(dump_folder + "//") +
                                       "v0\\.1-2017\\.9\\.23-\\d{8}-\\d{6}-(\\d+)-(\\d+)\\.dmp");
    QString dump_path;
    if (c.report_program_exists) {
        const QStringList report = WaitForReport().split('\n');
        ASSERT_EQ(report.size(), 2);
        EXPECT_EQ(report[0], "1") << "the path is one argument";
        dump_path = report[1];
    }
    if (refused) EXPECT_TRUE(QDir(m_root.filePath("elsewhere")).isEmpty()) << "written through a symlink";
    if (dump_folder.isEmpty()) {
        // No dump: the report program gets no path and the log names none.
        EXPECT_EQ(dump_path, "");
        // With no dump, no log file may mention a crash at all.
        for (const QString& log : QDir(m_root.filePath("log")).entryList({"log_*.txt"}, QDir::Files)) {
            EXPECT_EQ(testsupport::ReadFile(m_root.filePath("log/" + log)).find("crash"), std::string::npos);
        }
        return;
    }

    // The log line, in the run's own log or a new one of the log folder.
    const QStringList logs = QDir(m_root.filePath("log")).entryList({"log_*.txt"}, QDir::Files);
    // Exactly one log file: the preset one when the log path is known, otherwise one the handler
    // created.
    ASSERT_EQ(logs.size(), 1);
    const QString log = QString::fromStdString(testsupport::ReadFile(m_root.filePath("log/" + logs[0])));
    const QRegularExpressionMatch line =
        QRegularExpression("(?:earlier line\\r\\n)?\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\dcrash (.*)\\r\\n")
            .match(log);
    ASSERT_TRUE(line.hasMatch()) << log.toStdString();
    EXPECT_EQ(line.capturedLength(0), log.size());
    EXPECT_EQ(log.startsWith("earlier line"), c.log_path_known);
    if (dump_path.isEmpty()) dump_path = line.captured(1);
    EXPECT_EQ(line.captured(1), dump_path);

    const QRegularExpressionMatch name = name_form.match(dump_path);
    ASSERT_TRUE(name.hasMatch() && name.capturedLength(0) == dump_path.size()) << dump_path.toStdString();
    // On Linux the main thread's tid equals the process pid, so the two captured numbers must
    // match.
    EXPECT_EQ(name.captured(1), name.captured(2)) << "the main thread crashed";

    // Only the owner bits may be set on the dump folder; group and others get nothing.
    EXPECT_EQ(QFileInfo(dump_folder).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    const std::string dump = testsupport::ReadFile(dump_path);
    // sigabbrev_np turns SIGSEGV into "SEGV", so the dump must contain "(SIGSEGV)".
    EXPECT_NE(dump.find(std::string("(SIG") + sigabbrev_np(c.signal) + ")"), std::string::npos)
        << dump.substr(0, 200);
    const size_t trace = dump.find("\nbacktrace:\n");
    const size_t maps = dump.find("\nmemory map:\n");
    ASSERT_NE(trace, std::string::npos);
    ASSERT_NE(maps, std::string::npos);
    // The text between the backtrace and memory map headings must hold at least three "[0x" frame
    // addresses.
    const QString frames = QString::fromStdString(dump.substr(trace, maps - trace));
    EXPECT_GE(frames.count("[0x"), 3) << frames.toStdString();
    // The search starts at the memory map heading, so a "[stack]" entry must come from the map
    // itself.
    EXPECT_NE(dump.find("[stack]", maps), std::string::npos) << "the memory map is there";
}

const CrashCase kCases[] = {
    {"segfault", Crash::Segfault, SIGSEGV, Folder::Missing, true, false, true},
    {"abort_known_log", Crash::Abort, SIGABRT, Folder::Missing, true, true, false},
    {"raised_fpe_no_report_program", Crash::RaisedFpe, SIGFPE, Folder::Missing, false, false, false},
    {"folder_is_symlink", Crash::Segfault, SIGSEGV, Folder::SymlinkElsewhere, true, false, false},
    {"folder_is_symlink_fallback", Crash::Abort, SIGABRT, Folder::SymlinkElsewhere, true, true, true},
};

// The case name becomes the test's name suffix, for example
// Cases/CrashHandlerTest.WritesDumpLogsAndStartsReportProgram/segfault.
INSTANTIATE_TEST_SUITE_P(Cases, CrashHandlerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
