#include "SerialDevice.h"

#include "CustomBaud.h"
#include "PortPath.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The C library's fixed rates; anything else goes through SetCustomBaud.
speed_t StandardSpeed(int baud) {
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 2000000: return B2000000;
    default: return 0;
    }
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

SerialDevice::~SerialDevice() { Close(); }

bool SerialDevice::Fail(const std::string& step) {
    m_errorCode = errno;
    m_error = step + ": " + std::strerror(m_errorCode);
    Close();
    return false;
}

bool SerialDevice::Open(const std::string& name, int baud, bool flowControl) {
    Close();
    m_lost = 0;
    m_error.clear();
    m_errorCode = 0;
    const std::string path = ResolvePortPath(name);
    if (path.empty()) {
        m_errorCode = ENOENT;
        m_error = "no such port name";
        return false;
    }
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return Fail("open " + path);
    // One program per port; the terminal's own exclusive mode is not enough
    // because root ignores it.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) return Fail("lock " + path);
    if (!::isatty(m_fd)) return Fail("not a terminal " + path);

    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) return Fail("get attributes");
    // Raw: no echo, no line editing, and no software flow control, which would
    // swallow the port-role bytes 0x11 and 0x13.
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    if (flowControl) tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = StandardSpeed(baud);
    if (speed != 0) cfsetspeed(&tio, speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) return Fail("set attributes");
    if (speed == 0 && !SetCustomBaud(m_fd, baud)) return Fail("set baud " + std::to_string(baud));

    // DTR on; a pseudo-terminal has no modem lines and refuses: that is fine.
    int dtr = TIOCM_DTR;
    (void)::ioctl(m_fd, TIOCMBIS, &dtr);

    if (!PurgeInput()) return Fail("purge");
    return true;
}

SerialDevice::OpenFailure SerialDevice::Failure() const {
    switch (m_errorCode) {
    case 0: return OpenFailure::None;
    case ENOENT:
    case ENODEV:
    case ENXIO: return OpenFailure::NotFound;
    // Our lock held by another opener, or the terminal's exclusive mode.
    case EWOULDBLOCK:
    case EBUSY: return OpenFailure::InUse;
    default: return OpenFailure::Refused;
    }
}

void SerialDevice::Close() {
    if (m_fd < 0) return;
    std::lock_guard<std::mutex> lock(m_writeMutex);
    ::close(m_fd);  // also releases the flock
    m_fd = -1;
    m_lost = 0;
}

void SerialDevice::NoteError(int error) {
    // EAGAIN and EINTR are the normal life of a non-blocking port; anything
    // else on an open port means the link is gone.
    if (error == 0 || error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return;
    int none = 0;
    m_lost.compare_exchange_strong(none, error);
}

void SerialDevice::CheckLink() {
    if (m_fd < 0 || m_lost.load() != 0) return;
    pollfd p{m_fd, POLLIN, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0) {
        NoteError(errno);
        return;
    }
    // A hang-up reads as end of file without an errno: say EIO, as a write
    // to that port would.
    if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) NoteError(EIO);
}

bool SerialDevice::PurgeInput() {
    if (m_fd < 0) return false;
    return tcflush(m_fd, TCIFLUSH) == 0;
}

int SerialDevice::BytesQueued() const {
    if (m_fd < 0) return 0;
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) != 0) return 0;
    return n > 0 ? n : 0;
}

int SerialDevice::Read(void* buffer, int count, int timeoutMs) {
    if (m_fd < 0 || !buffer || count <= 0) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto* out = static_cast<unsigned char*>(buffer);
    int done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            NoteError(errno);
            break;
        }
        const int left = RemainingMs(deadline);
        if (left == 0) break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) break;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // A hung-up port polls readable but reads nothing, for ever.
            NoteError(EIO);
            break;
        }
    }
    return done;
}

int SerialDevice::Write(const void* bytes, int count, int timeoutMs) {
    if (!bytes || count <= 0) return 0;
    std::lock_guard<std::mutex> lock(m_writeMutex);
    if (m_fd < 0) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* in = static_cast<const unsigned char*>(bytes);
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            NoteError(errno);
            break;
        }
        const int left = RemainingMs(deadline);
        if (left == 0) break;
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, left) <= 0) break;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            NoteError(EIO);
            break;
        }
    }
    return done;
}
