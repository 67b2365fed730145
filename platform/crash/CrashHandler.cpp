#include "CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

const char* const CrashHandler::kDumpTag = "v0.1-2017.9.23";
const char* const CrashHandler::kDumpFolderName = "Sniffer";

namespace {

// Everything the handler needs is prepared here beforehand: inside the handler
// there is no heap, no locale, no stdio and no lock.
constexpr size_t kPathMax = 4096;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024;

char g_temp_folder[kPathMax];
char g_fallback_folder[kPathMax];
char g_log_folder[kPathMax];
char g_report_program[kPathMax];
// The log's file once known; written by SetLogPath, read by the handler.
char g_log_path[2][kPathMax];
std::atomic<int> g_log_path_slot{-1};
// Local time = UTC + offset, taken when installing: localtime_r may lock.
long g_utc_offset = 0;
// Log files named before this stamp belong to an earlier run.
char g_install_stamp[32];
std::atomic<long> g_crashing_tid{0};
alignas(16) char g_alt_stack[kAltStackSize];

// A bounded text in a fixed buffer; longer texts are cut.
struct Text {
    char data[kPathMax];
    size_t size = 0;

    Text() { data[0] = '\0'; }
    Text& Add(const char* s) {
        while (s != nullptr && *s != '\0' && size + 1 < sizeof data) data[size++] = *s++;
        data[size] = '\0';
        return *this;
    }
    Text& AddChar(char c) {
        const char s[2] = {c, '\0'};
        return Add(s);
    }
    // Decimal, zero-padded to at least `width` digits.
    Text& AddNumber(long long value, int width = 1) {
        char digits[24];
        int n = 0;
        unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                         : static_cast<unsigned long long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 23);
        while (n < width && n < 23) digits[n++] = '0';
        if (value < 0) AddChar('-');
        while (n > 0) AddChar(digits[--n]);
        return *this;
    }
    Text& AddHex(unsigned long long value) {
        Add("0x");
        char digits[17];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value != 0 && n < 16);
        while (n > 0) AddChar(digits[--n]);
        return *this;
    }
};

struct CivilTime {
    long long year;
    int month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
CivilTime ToCivil(long long seconds) {
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    CivilTime t{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day, 0, 0, 0};
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

CivilTime LocalNow() {
    return ToCivil(static_cast<long long>(std::time(nullptr)) + g_utc_offset);
}

// The process log's stamp, "%Y-%m-%d %H-%M-%S".
void AddLogStamp(Text& text, const CivilTime& t) {
    text.AddNumber(t.year, 4).AddChar('-').AddNumber(t.month, 2).AddChar('-').AddNumber(t.day, 2);
    text.AddChar(' ').AddNumber(t.hour, 2).AddChar('-').AddNumber(t.minute, 2).AddChar('-');
    text.AddNumber(t.second, 2);
}

void CopyInto(char* target, const std::string& source) {
    const size_t n = source.size() < kPathMax - 1 ? source.size() : kPathMax - 1;
    std::memcpy(target, source.data(), n);
    target[n] = '\0';
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteText(int fd, const Text& text) { return WriteAll(fd, text.data, text.size); }

// A debugger (or any tracer) is attached when /proc/self/status names a
// TracerPid other than 0.
bool TracerAttached() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[8192];
    size_t size = 0;
    ssize_t n = 0;
    while (size + 1 < sizeof buffer && (n = ::read(fd, buffer + size, sizeof buffer - 1 - size)) > 0) {
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    buffer[size] = '\0';
    const char* key = std::strstr(buffer, "TracerPid:");
    if (key == nullptr) return false;
    for (const char* p = key + std::strlen("TracerPid:"); *p != '\0' && *p != '\n'; ++p) {
        if (*p >= '1' && *p <= '9') return true;
    }
    return false;
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Opens the crash-dump folder, making it when missing. Refuses a symlink,
// a non-folder and a folder of another user: /tmp is shared.
int OpenDumpFolder(const Text& folder) {
    ::mkdir(folder.data, 0700);
    const int fd = ::open(folder.data, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    if ((st.st_mode & 0777) != 0700) ::fchmod(fd, 0700);
    return fd;
}

// True when the dump's texts were written whole (the backtrace writer
// reports nothing).
bool WriteDump(int fd, int signal, const siginfo_t* info, long pid, long tid) {
    Text head;
    head.Add("signal ").AddNumber(signal).Add(" (").Add(SignalName(signal)).Add(")");
    if (info != nullptr) {
        head.Add(" code ").AddNumber(info->si_code);
        // Only a fault raised by the kernel has an address; a sent signal
        // carries the sender there.
        if (info->si_code > 0) head.Add(" address ").AddHex(reinterpret_cast<unsigned long long>(info->si_addr));
        else head.Add(" from pid ").AddNumber(info->si_pid);
    }
    head.Add("\npid ").AddNumber(pid).Add(" tid ").AddNumber(tid).Add("\n\nbacktrace:\n");
    bool ok = WriteText(fd, head);
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);

    Text maps_head;
    maps_head.Add("\nmemory map:\n");
    ok = WriteText(fd, maps_head) && ok;
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while (ok && (n = ::read(maps, buffer, sizeof buffer)) > 0) ok = WriteAll(fd, buffer, static_cast<size_t>(n));
        ::close(maps);
    }
    return ok;
}

// Makes the missing parents of `folder` (mode 0700: they are ours alone).
void MakeParents(const Text& folder) {
    Text part;
    for (size_t i = 0; i < folder.size; ++i) {
        if (folder.data[i] == '/' && i > 0) ::mkdir(part.data, 0700);
        part.AddChar(folder.data[i]);
    }
}

// Writes the dump as `name` in `folder`; on success `path` is its path.
bool WriteDumpIn(const Text& folder, const Text& name, Text& path, int signal, const siginfo_t* info, long pid,
                 long tid) {
    const int dir = OpenDumpFolder(folder);
    if (dir < 0) return false;
    bool written = false;
    const int fd = ::openat(dir, name.data, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        written = WriteDump(fd, signal, info, pid, tid);
        written = ::close(fd) == 0 && written;
        if (!written) ::unlinkat(dir, name.data, 0);
    }
    ::close(dir);
    if (written) path.Add(folder.data).Add("//").Add(name.data);
    return written;
}

struct LinuxDirent64 {
    unsigned long long d_ino;
    long long d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// The newest "log_<stamp>.txt" of the log folder not older than this run's
// installation; empty when there is none.
void FindRunLog(Text& path) {
    const int dir = ::open(g_log_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    Text lower;
    lower.Add("log_").Add(g_install_stamp);
    char best[256] = "";
    alignas(8) char buffer[8192];
    long n = 0;
    while ((n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0) {
        for (long pos = 0; pos < n;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + pos);
            pos += entry->d_reclen;
            const char* name = entry->d_name;
            const size_t length = std::strlen(name);
            if (length >= sizeof best || length < 8 || std::strncmp(name, "log_", 4) != 0 ||
                std::strcmp(name + length - 4, ".txt") != 0) {
                continue;
            }
            if (std::strcmp(name, lower.data) >= 0 && std::strcmp(name, best) > 0) {
                std::memcpy(best, name, length + 1);
            }
        }
    }
    ::close(dir);
    if (best[0] != '\0') path.Add(g_log_folder).Add("/").Add(best);
}

void AppendLogLine(const Text& dump_path, const CivilTime& now) {
    Text path;
    const int slot = g_log_path_slot.load();
    if (slot >= 0) {
        path.Add(g_log_path[slot]);
    } else if (g_log_folder[0] != '\0') {
        FindRunLog(path);
        if (path.size == 0) {
            ::mkdir(g_log_folder, 0755);
            path.Add(g_log_folder).Add("/log_");
            AddLogStamp(path, now);
            path.Add(".txt");
        }
    }
    if (path.size == 0) return;
    const int fd = ::open(path.data, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    Text line;
    AddLogStamp(line, now);
    line.Add("crash ").Add(dump_path.data).Add("\r\n");
    WriteText(fd, line);
    ::close(fd);
}

// Starts the report program without a shell and without waiting. A raw
// clone: the library's fork runs handlers that may take locks.
void StartReportProgram(const Text& dump_path) {
    if (g_report_program[0] == '\0') return;
    const long child = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child == 0) {
        char* const argv[] = {g_report_program, const_cast<char*>(dump_path.data), nullptr};
        ::execve(g_report_program, argv, environ);
        ::_exit(127);
    }
}

void RestoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void OnCrash(int signal, siginfo_t* info, void*) {
    const long tid = ::syscall(SYS_gettid);
    long expected = 0;
    if (!g_crashing_tid.compare_exchange_strong(expected, tid) && expected != tid) {
        // Another thread is writing the dump and will end the process.
        for (;;) ::pause();
    }
    if (expected == 0 && !TracerAttached()) {
        const CivilTime now = LocalNow();
        const long pid = ::getpid();
        Text folder;
        folder.Add(g_temp_folder).Add(CrashHandler::kDumpFolderName);
        Text name;
        name.Add(CrashHandler::kDumpTag).AddChar('-');
        name.AddNumber(now.year, 4).AddNumber(now.month, 2).AddNumber(now.day, 2).AddChar('-');
        name.AddNumber(now.hour, 2).AddNumber(now.minute, 2).AddNumber(now.second, 2).AddChar('-');
        name.AddNumber(pid).AddChar('-').AddNumber(tid).Add(".dmp");
        Text path;
        bool written = WriteDumpIn(folder, name, path, signal, info, pid, tid);
        if (!written && g_fallback_folder[0] != '\0') {
            Text fallback;
            fallback.Add(g_fallback_folder).Add("/").Add(CrashHandler::kDumpFolderName);
            MakeParents(fallback);
            written = WriteDumpIn(fallback, name, path, signal, info, pid, tid);
        }
        // The log names a dump only when there is one to look at.
        if (written) AppendLogLine(path, now);
        StartReportProgram(path);
    }
    // Die by the signal, so the parent and any core dump see it: a fault
    // raised by the kernel repeats when the handler returns; a sent one is
    // sent again.
    RestoreDefault(signal);
    if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

}  // namespace

bool CrashHandler::Install(const CrashHandlerOptions& options) {
    CopyInto(g_temp_folder, options.temp_folder.empty() ? DefaultTempFolder() : options.temp_folder);
    CopyInto(g_fallback_folder, options.fallback_folder);
    CopyInto(g_log_folder, options.log_folder);
    CopyInto(g_report_program, options.report_program);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    g_utc_offset = local.tm_gmtoff;
    Text stamp;
    AddLogStamp(stamp, ToCivil(static_cast<long long>(now) + g_utc_offset));
    std::memcpy(g_install_stamp, stamp.data, stamp.size + 1);

    // The first backtrace loads the unwinder; do it now, not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    stack_t stack{};
    stack.ss_sp = g_alt_stack;
    stack.ss_size = sizeof g_alt_stack;
    bool ok = ::sigaltstack(&stack, nullptr) == 0;

    struct sigaction action {};
    action.sa_sigaction = &OnCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

void CrashHandler::SetLogPath(const std::string& path) {
    // Two slots: the handler reads the one published last, never one being written.
    const int next = g_log_path_slot.load() == 0 ? 1 : 0;
    CopyInto(g_log_path[next], path);
    g_log_path_slot.store(path.empty() ? -1 : next);
}

std::string CrashHandler::DefaultTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}
