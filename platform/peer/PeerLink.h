#pragma once

#include "PeerWire.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One received message or link event; its first byte is the identifier.
struct PeerPacket {
    std::vector<std::uint8_t> bytes;
};

// The client end of a message link to a service on this machine: TCP on a
// loopback address, frames of peerwire, a connection password, a few
// connection attempts in the background, reliable sends with receipt numbers,
// and the link's own events delivered in the same stream as the messages,
// each a packet whose first byte says what happened:
//
//   kReceiptAcked, kReceiptLost + receipt (4 bytes, little-endian): a send
//       was written whole to the connection / could not be;
//   kConnectionAccepted: the service took the password;
//   kAttemptFailed: every attempt of a Connect failed;
//   kConnectionRefused: the service refused the password;
//   kConnectionLost: an open connection ended (closed, broken, silent past
//       the time-out, or a frame over the limit).
//
// The password travels in clear, which is why only loopback addresses are
// accepted. Every operation may be called from any thread.
class PeerLink {
public:
    enum Identifier : std::uint8_t {
        kReceiptAcked = 14,
        kReceiptLost = 15,
        kConnectionAccepted = 16,
        kAttemptFailed = 17,
        kConnectionRefused = 18,
        kConnectionLost = 22,
        // A message that starts with this carries an 8-byte time stamp
        // before its real identifier.
        kTimeStamp = 27,
    };
    // Received messages held at most, and their bytes at most (give or take
    // one message); past either the link stops reading and the sender waits.
    static constexpr std::size_t kMaxQueued = 1024;
    static constexpr std::size_t kMaxQueuedBytes = 8u << 20;

    PeerLink();
    ~PeerLink();
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    // Starts the link's thread; Connect works only after it.
    void Startup();
    // Starts `attempts` connection attempts, `intervalMs` apart, in the
    // background. False when not started up, already connected or
    // connecting, or `host` is no loopback address.
    bool Connect(const std::string& host, std::uint16_t port, const std::string& password, int attempts,
                 int intervalMs);
    // Sends one message; returns its receipt number (never 0). The receipt
    // comes back as kReceiptAcked or kReceiptLost.
    std::uint32_t Send(const std::uint8_t* bytes, std::size_t length);
    // The oldest waiting packet, or null.
    std::unique_ptr<PeerPacket> Receive();
    // 1 while connected, else 0.
    int NumberOfConnections() const;
    // Bytes of the packets waiting to be received.
    std::size_t QueuedBytes() const;
    // Messages from the service that were dropped: empty ones, and those
    // that carry one of the link's own event identifiers, which only the
    // link itself may report.
    std::uint64_t DroppedMessages() const { return m_dropped; }
    // Pings the service every few seconds so that a silent service is told
    // apart from a dead one.
    void SetOccasionalPing(bool on);
    // Every message is reliable here, so this only stores the value.
    void SetUnreliableTimeout(int ms);
    // A connection on which nothing arrives for this long is lost.
    void SetTimeoutTime(int ms);
    // Closes the connection and ends the thread; pending packets stay
    // readable. Waits at most about `blockMs` for the thread's current step.
    void Shutdown(int blockMs);

private:
    enum class State { kIdle, kConnecting, kConnected };

    void Run();
    void Attempt();
    struct Address;  // a resolved socket address
    bool TryOnce(int fd, const Address& address);
    void Serve();
    void Push(std::vector<std::uint8_t> bytes);
    void PushEvent(Identifier id, std::uint32_t receipt = 0, bool withReceipt = false);
    bool WriteFrame(peerwire::Kind kind, const std::uint8_t* bytes, std::size_t length);
    void CloseSocket();
    // Sleeps up to `ms` unless shut down; false when shut down.
    bool Rest(int ms);

    mutable std::mutex m_mutex;  // state, target, settings
    std::condition_variable m_wake;
    State m_state = State::kIdle;
    bool m_started = false;
    bool m_stop = false;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::string m_password;
    int m_attempts = 0;
    int m_interval_ms = 0;
    bool m_ping = false;
    int m_unreliable_timeout_ms = 0;
    int m_timeout_ms = 10000;

    std::mutex m_write_mutex;  // the socket's writes and its closing
    int m_fd = -1;
    std::atomic<std::uint32_t> m_next_receipt{0};

    mutable std::mutex m_queue_mutex;
    std::condition_variable m_queue_space;
    std::deque<std::vector<std::uint8_t>> m_queue;
    std::size_t m_queued_bytes = 0;
    std::atomic<std::uint64_t> m_dropped{0};

    peerwire::FrameReader m_reader;
    std::thread m_thread;
};
