#pragma once

#include <string>

// Where a crash leaves its traces. Every path is absolute.
struct CrashHandlerOptions {
    // The user's temporary folder, ending in "/"; empty: $TMPDIR or /tmp.
    std::string temp_folder;
    // A private folder of the user's own (the runtime or cache folder) for
    // when the temporary folder's dump folder is refused (a symlink, another
    // user's, no space); the dump then goes to "Sniffer" under it, made with
    // its missing parents. Empty: no second try.
    std::string fallback_folder;
    // Folder of the process log ("log_<stamp>.txt" files); empty: no log line.
    std::string log_folder;
    // The crash-report program, started with the dump path as its one
    // argument; empty or missing: nothing is started.
    std::string report_program;
};

// The process-wide crash handler. On SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT, unless a debugger is attached, it writes a text dump (signal,
// backtrace, memory map) into the folder "Sniffer" under the temporary
// folder, or under the fallback folder when that is refused (mode 0700,
// never followed through a symlink); once a dump is written it appends the
// line "crash <dump path>" to the process log. It starts the crash-report
// program without waiting, with the dump's path (empty when none was
// written), and lets the process die by the signal. The handler runs
// on an alternate stack and takes no lock, allocates nothing and calls only
// what is safe inside a signal handler.
class CrashHandler {
public:
    // Installs the handlers (again: replaces the options). Call on the main
    // thread early; the alternate stack is that thread's. False when a
    // handler could not be installed.
    static bool Install(const CrashHandlerOptions& options);

    // The process log's file, once it is known; before that the handler
    // appends to the newest log file this run made in the log folder, or
    // starts one. Any thread; the path is copied.
    static void SetLogPath(const std::string& path);

    // "$TMPDIR/" or "/tmp/".
    static std::string DefaultTempFolder();

    // The fixed part at the start of every dump file name.
    static const char* const kDumpTag;
    // The crash-dump folder's name under the temporary folder.
    static const char* const kDumpFolderName;
};
