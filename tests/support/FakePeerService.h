#pragma once

#include "PeerWire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in for the local update service: listens on a free loopback port,
// takes one client at a time, answers its password and pings, records the
// messages it sends and sends it messages of the test's choosing. Waits use
// predicates with generous deadlines, never fixed sleeps.
class FakePeerService {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr int kWaitMs = 30000;

    explicit FakePeerService(std::string password) : m_password(std::move(password)) {
        m_listen = Listen(m_port);
        m_thread = std::thread([this] { Loop(); });
    }
    ~FakePeerService() {
        m_stop = true;
        m_thread.join();
        if (m_client >= 0) ::close(m_client);
        ::close(m_listen);
    }

    std::uint16_t Port() const { return m_port; }

    // A socket listening on a free loopback port, and the port.
    static int Listen(std::uint16_t& port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        return fd;
    }

    // Sends one message (a data frame) once a client has been welcomed.
    bool Send(const Bytes& message) { return SendFrame(peerwire::Encode(peerwire::kData, message.data(), message.size())); }
    // Sends raw bytes on the connection (for broken frames).
    bool SendFrame(const Bytes& bytes) {
        if (!WaitFor([this] { return m_welcomed > 0 && m_client >= 0; })) return false;
        std::lock_guard<std::mutex> lock(m_write_mutex);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // The header of a frame one byte over the limit, which must end the link.
    bool SendOversizedFrame() {
        const std::uint32_t body = std::uint32_t(peerwire::kMaxPayload) + 2;
        return SendFrame({std::uint8_t(body >> 24), std::uint8_t(body >> 16), std::uint8_t(body >> 8),
                          std::uint8_t(body), peerwire::kData});
    }
    // Waits until at least `n` messages have arrived; all of them so far.
    std::vector<Bytes> WaitForMessages(size_t n) {
        WaitFor([&] { return m_messages.size() >= n; });
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // Waits until `n` clients have been welcomed (refused: counted apart).
    bool WaitForWelcomes(int n) { return WaitFor([&] { return m_welcomed >= n; }); }
    bool WaitForRefusals(int n) { return WaitFor([&] { return m_refused >= n; }); }
    int Welcomed() const { return m_welcomed; }
    int Refused() const { return m_refused; }
    // Ends the current connection.
    void Drop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_drop = true;
    }

private:
    template <class Pred>
    bool WaitFor(Pred pred) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), pred);
    }

    void Loop() {
        peerwire::FrameReader reader;
        std::vector<std::uint8_t> buffer(64 * 1024);
        while (!m_stop) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_drop && m_client >= 0) {
                    CloseClient();
                }
                m_drop = false;
            }
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_client, POLLIN, 0}};
            if (::poll(fds, m_client >= 0 ? 2 : 1, 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_client >= 0) CloseClient();
                m_client = fd;
                reader = peerwire::FrameReader();
                continue;
            }
            if (m_client < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(m_client, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                CloseClient();
                continue;
            }
            reader.Feed(buffer.data(), static_cast<size_t>(n));
            peerwire::Frame frame;
            while (reader.Next(frame) == peerwire::FrameReader::Result::kFrame) Handle(frame);
        }
    }

    void Handle(const peerwire::Frame& frame) {
        if (frame.kind == peerwire::kHello) {
            const bool ok = std::string(frame.payload.begin(), frame.payload.end()) == m_password;
            const Bytes answer = peerwire::Encode(ok ? peerwire::kWelcome : peerwire::kRefused, nullptr, 0);
            // Counted before the answer goes, so a client that has its answer
            // always finds it counted.
            std::lock_guard<std::mutex> lock(m_mutex);
            ++(ok ? m_welcomed : m_refused);
            {
                std::lock_guard<std::mutex> write(m_write_mutex);
                ::send(m_client, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            if (!ok) CloseClient();
            m_changed.notify_all();
        } else if (frame.kind == peerwire::kData) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(frame.payload);
            m_changed.notify_all();
        } else if (frame.kind == peerwire::kPing) {
            const Bytes pong = peerwire::Encode(peerwire::kPong, nullptr, 0);
            std::lock_guard<std::mutex> lock(m_write_mutex);
            ::send(m_client, pong.data(), pong.size(), MSG_NOSIGNAL);
        }
    }

    // Under m_mutex.
    void CloseClient() {
        std::lock_guard<std::mutex> lock(m_write_mutex);
        ::close(m_client);
        m_client = -1;
    }

    std::string m_password;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;  // counts, messages, the client's replacement
    std::mutex m_write_mutex;
    std::condition_variable m_changed;
    std::atomic<int> m_client{-1};
    std::atomic<int> m_welcomed{0};
    std::atomic<int> m_refused{0};
    bool m_drop = false;
    std::vector<Bytes> m_messages;
};

// A loopback port that refuses connections: bound, never listening, for as
// long as the object lives (so nobody else takes it meanwhile).
class ClosedPort {
public:
    ClosedPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(m_fd); }
    std::uint16_t Port() const { return m_port; }

private:
    int m_fd;
    std::uint16_t m_port;
};
