/*
 * Opens a terminal path in raw, non-blocking mode and trades bytes with it under time limits.
 * Write keeps writing until every byte is out, waiting on poll while the port is full. ReadFor
 * gathers whatever arrives before a deadline. ReadFrames builds zero-terminated frames on top of
 * ReadFor, keeping an unfinished tail in m_partial across calls so a frame split between reads
 * survives. If the open fails, m_fd stays negative, Write does nothing and ReadFor returns empty.
 */
#include "PortClient.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PortClient::PortClient(const std::string& path) {
    // O_NONBLOCK keeps read and write from stalling, so all waiting goes through poll with a
    // time-out. O_NOCTTY stops the port from becoming the process's controlling terminal.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return;
    termios tio{};
    ::tcgetattr(m_fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_fd, TCSANOW, &tio);
    ::tcflush(m_fd, TCIFLUSH);
}

PortClient::~PortClient() {
    if (m_fd >= 0) ::close(m_fd);
}

void PortClient::Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            // Reached when write returns 0 or -1, as when the output buffer is full. It waits up
            // to a second for room and returns with the rest unsent if none comes.
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return;
        }
    }
}

std::vector<std::uint8_t> PortClient::ReadFor(int ms) {
    std::vector<std::uint8_t> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (m_fd >= 0) {
        // The time left is recomputed on each pass, so the total wait never exceeds ms however
        // many polls run.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{m_fd, POLLIN, 0};
        // A poll time-out or interruption loops back, so the clock check above ends the wait.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        std::uint8_t buffer[65536];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) out.insert(out.end(), buffer, buffer + n);
        else if (n == 0 || (p.revents & (POLLHUP | POLLERR))) break;
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> PortClient::ReadFrames(std::size_t count, int ms) {
    std::vector<std::vector<std::uint8_t>> frames;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (frames.size() < count && std::chrono::steady_clock::now() < end) {
        // Reading in 10 ms slices rechecks the count and deadline often. All frames completed
        // within one slice are kept, so the result can hold more than count frames. Bytes after
        // the last zero stay in m_partial.
        for (std::uint8_t b : ReadFor(10)) {
            m_partial.push_back(b);
            if (b == 0) {
                frames.push_back(m_partial);
                m_partial.clear();
            }
        }
    }
    return frames;
}

std::vector<std::uint8_t> PortClient::Command(std::uint8_t code, const std::string& base64) {
    // With an empty argument the frame is just {code, 0}.
    std::vector<std::uint8_t> frame{code};
    frame.insert(frame.end(), base64.begin(), base64.end());
    frame.push_back(0);
    return frame;
}
