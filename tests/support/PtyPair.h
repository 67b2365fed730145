#pragma once

// A pseudo-terminal pair linked into a private port folder as "COMn", so code
// that opens "\\.\\COMn" through SNIFFER_PORT_DIR reaches the slave side while
// the test plays the device on the master side. Header-only; tests only.

#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

class PtyPair {
public:
    // Links the slave as `$SNIFFER_PORT_DIR/COM<number>` in a fresh folder and
    // points SNIFFER_PORT_DIR at it (restored by the destructor).
    explicit PtyPair(int number = 3) : m_number(number) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        m_slavePath = ::ptsname(m_master);
        // Raw on the master side too: the test sees the bytes as written.
        termios tio{};
        ::tcgetattr(m_master, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_master, TCSANOW, &tio);
        const int flags = ::fcntl(m_master, F_GETFL);
        ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
        if (const char* old = std::getenv("SNIFFER_PORT_DIR")) {
            m_hadOld = true;
            m_old = old;
        }
        const std::string link = Dir() + "/COM" + std::to_string(number);
        if (::symlink(m_slavePath.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink");
        ::setenv("SNIFFER_PORT_DIR", Dir().c_str(), 1);
    }
    ~PtyPair() {
        if (m_hadOld) ::setenv("SNIFFER_PORT_DIR", m_old.c_str(), 1);
        else ::unsetenv("SNIFFER_PORT_DIR");
        if (m_master >= 0) ::close(m_master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The name as the programs write it: "\\.\\COM<number>".
    std::string PortName() const { return "\\\\.\\\\COM" + std::to_string(m_number); }
    std::string Dir() const { return m_dir.path().toStdString(); }
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    // The device goes away: its side of the pair closes, and the program's
    // side hangs up as a USB port does when unplugged.
    void CloseMaster() {
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }

    // Plays the device: writes all bytes to the master side.
    void Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("master write");
            else WaitFor(POLLOUT, 100);
        }
    }

    // Reads what the program wrote until `count` bytes came or `timeoutMs` passed.
    std::string Receive(size_t count, int timeoutMs = 1000) {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count && std::chrono::steady_clock::now() < end) {
            char buf[4096];
            const size_t want = count - out.size() < sizeof buf ? count - out.size() : sizeof buf;
            const ssize_t n = ::read(m_master, buf, want);
            if (n > 0) out.append(buf, static_cast<size_t>(n));
            else WaitFor(POLLIN, 10);
        }
        return out;
    }

private:
    void WaitFor(short events, int ms) {
        pollfd p{m_master, events, 0};
        ::poll(&p, 1, ms);
    }

    QTemporaryDir m_dir;
    int m_number;
    int m_master = -1;
    std::string m_slavePath;
    bool m_hadOld = false;
    std::string m_old;
};

}  // namespace testsupport
