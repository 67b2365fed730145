/*
 * Wraps a POSIX pseudo-terminal. Open creates and unlocks the master, opens the slave by name and
 * sets it raw; if any step fails, it undoes everything through Close. Read and Write act on the
 * master and retry only when interrupted.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal() { Close(); }

bool PseudoTerminal::Open(std::string* error) {
    Close();
    // The message reads errno before Close runs, since closing may change errno.
    auto fail = [&](const char* step) {
        if (error) *error = std::string(step) + ": " + std::strerror(errno);
        Close();
        return false;
    };
    // Non-blocking so that Read and Write return instead of waiting; close-on-exec keeps both
    // descriptors out of child processes.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0) return fail("posix_openpt");
    if (::grantpt(m_master) != 0) return fail("grantpt");
    if (::unlockpt(m_master) != 0) return fail("unlockpt");
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) return fail("ptsname");
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0) return fail("open slave");
    // Raw both ways: the role bytes 0x11 and 0x13 are XON/XOFF and zero bytes
    // end frames, so no character may be interpreted or echoed.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) != 0) return fail("tcgetattr");
    ::cfmakeraw(&tio);
    // IXOFF and IXANY are cleared here too, so no software flow control remains.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at zero, reads on the slave return at once with whatever is waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(m_slave, TCSANOW, &tio) != 0) return fail("tcsetattr");
    return true;
}

void PseudoTerminal::Close() {
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
    m_slave = m_master = -1;
    m_slavePath.clear();
}

int PseudoTerminal::Read(void* buffer, int count) {
    if (m_master < 0 || count <= 0) return 0;
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, static_cast<size_t>(count));
        if (n >= 0) return static_cast<int>(n);
        // Any other error, including EAGAIN when nothing is waiting, is reported as 0 bytes.
        if (errno != EINTR) return 0;
    }
}

int PseudoTerminal::Write(const void* bytes, int count) {
    if (m_master < 0 || count <= 0) return 0;
    for (;;) {
        const ssize_t n = ::write(m_master, bytes, static_cast<size_t>(count));
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return 0;
    }
}
