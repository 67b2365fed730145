// The sniffer-sim program as scripts start it: links, ready file, signals.

#include "PortClient.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Frames = std::vector<std::vector<std::uint8_t>>;

// lstat is used instead of stat, so a path that is itself a symbolic link counts as present
// whether or not its target exists.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Starts the program with its output and messages thrown away; returns its
// process id.
pid_t Spawn(std::vector<std::string> args) {
    const std::string program = testsupport::BinDir().toStdString() + "/sniffer-sim";
    // The program path is also passed as argv[0], as a shell would do.
    args.insert(args.begin(), program);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        // argv points into the child's copy of args, which stays alive until execv replaces the
        // process.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // In the parent this is the child's id, or -1 if fork failed; the caller checks that it is
    // positive.
    return pid;
}

// Waits for the process to end; its exit status, or -1 after the time-out
// (the process is then killed).
int WaitExit(pid_t pid, int ms) {
    // Polls every 10 ms, so 5000 ms allows up to 500 checks.
    for (int waited = 0; waited < ms; waited += 10) {
        int status = 0;
        // An end by signal gives 128, so a 0 here means the program caught SIGTERM and exited
        // normally.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The killed process is reaped so that no zombie is left behind.
    return -1;
}

}  // namespace

TEST(SimProgramTest, AnswersOnItsLinksAndCleansUpOnSigterm) {
    QTemporaryDir dir;
    const std::string ports = dir.path().toStdString();
    const pid_t pid = Spawn({"--port-dir", ports, "--ports", "12,0,7", "--control-number", "950"});
    ASSERT_GT(pid, 0);
    bool ready = false;
    // Waits up to 500 × 10 ms = 5 s for the program to announce that its links are ready.
    for (int i = 0; i < 500 && !ready; ++i) {
        ready = Exists(ports + "/ready");
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ready);
    {
        // The clients live in this scope so that they are closed before SIGTERM is sent.
        PortClient control(ports + "/COM0");
        control.Write({0x09, 0x00});
        const Frames controlRole{{0x09, 0x11, '9', '5', '0', 0x00}};
        EXPECT_EQ(control.ReadFrames(1, 2000), controlRole);
        PortClient ask(ports + "/COM12");
        ask.Write({0x09, 0x00});
        const Frames askRole{{0x09, 0x10, 0x00}};
        EXPECT_EQ(ask.ReadFrames(1, 2000), askRole);
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 5000), 0);
    // After a clean exit, all three links and the ready file must be gone.
    for (const char* name : {"/COM0", "/COM7", "/COM12", "/ready"}) EXPECT_FALSE(Exists(ports + name)) << name;
}

TEST(SimProgramTest, RefusesBadArgumentsAndScenarios) {
    QTemporaryDir dir;
    const std::string bad = dir.path().toStdString() + "/bad.json";
    FILE* f = std::fopen(bad.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // A scenario whose step names an unknown op.
    std::fputs("{\"steps\": [{\"op\": \"fly\"}]}", f);
    std::fclose(f);
    // Exit code 2 means rejected arguments; exit code 1 means an unusable scenario or port folder.
    EXPECT_EQ(WaitExit(Spawn({"--speed", "-1"}), 5000), 2);
    EXPECT_EQ(WaitExit(Spawn({"--port-dir", dir.path().toStdString(), "--scenario", bad}), 5000), 1);
    EXPECT_EQ(WaitExit(Spawn({"--port-dir", dir.path().toStdString() + "/missing"}), 5000), 1);
}
