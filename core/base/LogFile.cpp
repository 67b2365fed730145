#include "LogFile.h"

#include "CUtil.h"
#include "LinkLog.h"

#include <QDir>
#include <QString>

#include <cerrno>
#include <cstdarg>

namespace {

// Programs started within one second that a log still takes; past that
// lines are dropped as for an unwritable folder.
constexpr int kMaxSameSecondLogs = 1000;

std::string Stamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &tm);
    return std::string(text, n);
}

}  // namespace

LogFile* LogFile::Instance() {
    // Never destroyed before other static objects that may still log at exit;
    // the OS closes the file, and every line is already flushed.
    static LogFile* log = new LogFile(CUtil::AppDataPath() + "/Vuvaziv");
    return log;
}

LogFile::LogFile(std::string folder, Clock clock)
    : m_folder(std::move(folder)), m_clock(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })) {}

LogFile::~LogFile() {
    if (m_file) std::fclose(m_file);
}

bool LogFile::OpenLocked() {
    if (m_file) return true;
    QDir().mkpath(QString::fromLocal8Bit(m_folder.c_str()));
    // Another program started in the same second has the same stamp: never
    // reopen its file (emptying it), take the next free "_<n>" name instead.
    const std::string stem = m_folder + "/log_" + Stamp(m_clock());
    for (int n = 1; n <= kMaxSameSecondLogs; ++n) {
        const std::string path = stem + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".txt";
        m_file = std::fopen(path.c_str(), "wbx");
        if (m_file) {
            m_path = path;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void LogFile::Write(const std::string& message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!OpenLocked()) return;
    const std::string line = Stamp(m_clock()) + message + "\r\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

std::string LogFile::Printf(const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) text[0] = '\0';
    std::string message(text);
    Write(message);
    return message;
}

void LogFile::AttachDeviceLink() {
    SetLinkLogSink([](const std::string& message) { LogFile::Instance()->Write(message); });
}

std::string LogFile::Path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}
