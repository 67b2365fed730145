#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

// The process log: one file per program run, "log_<%Y-%m-%d %H-%M-%S>.txt" in
// the folder "Vuvaziv" under CUtil::AppDataPath(); a program started in the
// same second as another one takes "log_<stamp>_2.txt", "_3" and so on, and
// never opens an existing file. Each line is the local time
// "%Y-%m-%d %H-%M-%S" run straight into the message, then "\r\n"; it is written
// and flushed under the mutex, so lines from any thread never mix and a crash
// loses none. When the file cannot be opened, lines are dropped and the next
// line tries again.
class LogFile {
public:
    using Clock = std::function<std::time_t()>;

    // The process's log (thread-safe first use), closed when the process ends.
    static LogFile* Instance();

    // A log in `folder` (created when missing) with its own clock; the
    // process's log uses the application-data folder and the wall clock.
    explicit LogFile(std::string folder, Clock clock = {});
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(const std::string& message);
    // Formats into at most 199 characters, writes that as one line and returns
    // it (without time and line end).
    std::string Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Routes the device link's diagnostics into this process's log.
    static void AttachDeviceLink();

    // The file the log writes to; empty until the first line opened it.
    std::string Path() const;

private:
    bool OpenLocked();

    std::string m_folder;
    Clock m_clock;
    std::string m_path;
    std::FILE* m_file = nullptr;
    mutable std::mutex m_mutex;
};
