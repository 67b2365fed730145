#pragma once

#include "CRaknetCallback.h"
#include "MyThread.h"
#include "PeerLink.h"
#include "TickCount.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

// The client end of the connection to the local update service: a peer link
// that connects with the service's password, a receive thread (Run) that
// sorts what arrives, counts send receipts and queues the service's
// messages, and sends that wrap a JSON text into a message. Every public
// operation is safe from any thread; Run is the receive thread.
class CRaknetClient : public MyThread {
public:
    // The message that carries JSON text after its first byte.
    static constexpr std::uint8_t kJsonMessage = 139;
    // Connection attempts per connect, and their spacing.
    static constexpr int kAttempts = 12;
    static constexpr int kAttemptIntervalMs = 500;
    static constexpr int kTimeoutMs = 30000;
    // Messages held for TakeAll at most, and their bytes at most (give or
    // take one message); past either the thread stops receiving until they
    // are taken (the link then holds the service back).
    static constexpr std::size_t kMaxQueued = 4096;
    static constexpr std::size_t kMaxQueuedBytes = 8u << 20;
    // The password: exactly this many ASCII letters.
    static constexpr std::size_t kPasswordLength = 15;

    // `passwordFile`: where the connection password lives (empty: the file
    // "update-service.key" in the data folder); it must be this user's alone.
    // `clock`: the millisecond tick of the receipt counters' decay.
    explicit CRaknetClient(std::string passwordFile = std::string(), TickClock clock = TickCount);
    ~CRaknetClient() override;

    // Starts connecting (and the receive thread). False when the password
    // file is missing or unfit, or the link refuses the request.
    bool Connect(const std::string& host, std::uint16_t port, int unreliableTimeoutMs);
    bool IsConnected() const;
    // Sends the byte 139 and `json`; the receipt number (0: no link).
    std::uint32_t SendJson(const std::string& json);
    std::uint32_t SendRaw(const std::uint8_t* bytes, std::size_t length);
    // Moves every queued message, oldest first, to the end of `out`.
    void TakeAll(LinkDataList& out);
    // Stops the receive thread, then shuts the link down.
    void Stop() override;
    // Rebuilds the link and connects again (the receive thread is stopped
    // around the swap and started again when it was running).
    bool Reconnect();
    void SetUnreliableTimeout(int ms);
    // Lost sends per thousand, from the decaying receipt counters.
    int LossPermille() const;
    float AcknowledgedCount() const;
    float LostCount() const;
    // Bytes of the messages waiting for TakeAll.
    std::size_t QueuedBytes() const;

    // The identifier of a packet: its first byte; after a time-stamp byte
    // (27) the byte at offset 9; 255 for a packet too short to have one.
    static std::uint8_t MessageId(const std::uint8_t* bytes, std::size_t length);
    // The password in `path`, or empty when the file is missing, readable by
    // others, or not exactly kPasswordLength ASCII letters (a final newline
    // aside).
    static std::string ReadPassword(const std::string& path);

protected:
    void Run() override;

private:
    void Handle(const std::vector<std::uint8_t>& bytes);
    void Queue(const std::uint8_t* bytes, std::size_t length);
    void Decay();
    bool QueueFull() const;

    std::string m_password_file;
    TickClock m_clock;
    std::uint32_t m_start_tick;

    // Guards creating, sending through and destroying the link; the receive
    // thread uses the link without it, since it is only swapped while that
    // thread is stopped.
    mutable std::mutex m_peer_mutex;
    std::unique_ptr<PeerLink> m_peer;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::string m_password;
    int m_unreliable_timeout_ms = 0;

    mutable std::mutex m_queue_mutex;
    std::deque<LinkDataPtr> m_queue;
    std::size_t m_queued_bytes = 0;

    mutable std::mutex m_counter_mutex;
    float m_acknowledged = 1.0f;
    float m_lost = 0.0f;
    std::uint32_t m_last_decay = 0;
    bool m_decay_started = false;
};
