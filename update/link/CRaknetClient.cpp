/*
 * Keeps one link to the local update service and turns what arrives into a queue for another
 * thread. Connect reads the password, opens the link and starts the receive thread (Run). Run
 * pulls packets, counts delivery receipts, redials when an attempt fails or the link drops, and
 * queues JSON and service messages until TakeAll drains them. Three mutexes split the state: one
 * for the link, one for the queue and its byte count, one for the receipt counters that Decay
 * ages.
 */
#include "CRaknetClient.h"

#include "CUtil.h"
#include "PrivateFile.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kIdleSleepMs = 25;
constexpr std::uint32_t kDecayEveryMs = 3000;

// Besides JSON messages, only these ids are queued, and they are queued with their id byte; all
// other ids are dropped.
bool IsServiceMessage(std::uint8_t id) {
    switch (id) {
        case 135: case 136: case 137: case 138: case 140: case 142:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Without a given path the password is read from update-service.key under the application data
// path; all later ticks count from the clock's value here.
CRaknetClient::CRaknetClient(std::string passwordFile, TickClock clock)
    : m_password_file(passwordFile.empty() ? CUtil::AppDataPath() + "/update-service.key" : std::move(passwordFile)),
      m_clock(std::move(clock)),
      m_start_tick(m_clock()) {}

CRaknetClient::~CRaknetClient() { Stop(); }

// Reads at most the password length plus two bytes and strips one trailing newline. Anything but
// exactly kPasswordLength ASCII letters yields an empty password. For example, a line ending in CR
// LF keeps its CR and is one byte too long.
std::string CRaknetClient::ReadPassword(const std::string& path) {
    std::string text;
    if (!ReadOwnerOnlyFile(path, kPasswordLength + 2, text)) return {};
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.size() != kPasswordLength) return {};
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return {};
    }
    return text;
}

// 255 stands for no usable id. A timestamped buffer carries its id at byte 9, so a timestamped
// buffer shorter than 10 bytes also yields 255.
std::uint8_t CRaknetClient::MessageId(const std::uint8_t* bytes, std::size_t length) {
    if (!bytes || length == 0) return 255;
    if (bytes[0] == PeerLink::kTimeStamp) return length < 10 ? 255 : bytes[9];
    return bytes[0];
}

bool CRaknetClient::Connect(const std::string& host, std::uint16_t port, int unreliableTimeoutMs) {
    // Drops any previous link and receive thread first, so one client never holds two.
    Stop();
    const std::string password = ReadPassword(m_password_file);
    if (password.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(m_peer_mutex);
        // Host, port and password are kept so Reconnect and the redial in Handle can dial again.
        m_host = host;
        m_port = port;
        m_password = password;
        m_unreliable_timeout_ms = unreliableTimeoutMs;
        m_peer = std::make_unique<PeerLink>();
        m_peer->Startup();
        m_peer->SetOccasionalPing(true);
        m_peer->SetUnreliableTimeout(unreliableTimeoutMs);
        m_peer->SetTimeoutTime(kTimeoutMs);
        if (!m_peer->Connect(host, port, password, kAttempts, kAttemptIntervalMs)) return false;
    }
    MyThread::Start();
    // Waits 200 ms once when the link is not up yet, and returns true even if it still is not.
    if (!IsConnected()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
}

bool CRaknetClient::IsConnected() const {
    std::lock_guard<std::mutex> lock(m_peer_mutex);
    return m_peer && m_peer->NumberOfConnections() != 0;
}

std::uint32_t CRaknetClient::SendRaw(const std::uint8_t* bytes, std::size_t length) {
    std::lock_guard<std::mutex> lock(m_peer_mutex);
    if (!m_peer) return 0;
    return m_peer->Send(bytes, length);
}

std::uint32_t CRaknetClient::SendJson(const std::string& json) {
    std::vector<std::uint8_t> message(json.size() + 1);
    // The leading id byte marks the JSON; Handle strips it on receipt, and an empty text sends
    // that byte alone.
    message[0] = kJsonMessage;
    if (!json.empty()) std::memcpy(message.data() + 1, json.data(), json.size());
    return SendRaw(message.data(), message.size());
}

void CRaknetClient::TakeAll(LinkDataList& out) {
    std::lock_guard<std::mutex> lock(m_queue_mutex);
    while (!m_queue.empty()) {
        out.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    // Draining resets the byte count, which lets Run receive again after QueueFull had paused it.
    m_queued_bytes = 0;
}

void CRaknetClient::Stop() {
    std::lock_guard<std::mutex> lock(m_peer_mutex);
    if (!m_peer) return;
    // The receive thread ends before the link it reads goes.
    MyThread::Stop();
    m_peer->Shutdown(300);
    m_peer.reset();
}

bool CRaknetClient::Reconnect() {
    const bool wasRunning = IsRunning();
    bool ok;
    {
        std::lock_guard<std::mutex> lock(m_peer_mutex);
        // An empty password means Connect never read one, so there is nothing to redial with.
        if (m_password.empty()) return false;
        MyThread::Stop();
        if (m_peer) m_peer->Shutdown(300);
        m_peer = std::make_unique<PeerLink>();
        m_peer->Startup();
        m_peer->SetOccasionalPing(true);
        ok = m_peer->Connect(m_host, m_port, m_password, kAttempts, kAttemptIntervalMs);
    }
    // The receive thread restarts only if it was running before.
    if (wasRunning) MyThread::Start();
    return ok;
}

void CRaknetClient::SetUnreliableTimeout(int ms) {
    std::lock_guard<std::mutex> lock(m_peer_mutex);
    m_unreliable_timeout_ms = ms;
    if (m_peer) m_peer->SetUnreliableTimeout(ms);
}

int CRaknetClient::LossPermille() const {
    std::lock_guard<std::mutex> lock(m_counter_mutex);
    // The acknowledged counter never falls below 1: no division by 0.
    return static_cast<int>(m_lost * 1000.0f / (m_lost + m_acknowledged));
}

float CRaknetClient::AcknowledgedCount() const {
    std::lock_guard<std::mutex> lock(m_counter_mutex);
    return m_acknowledged;
}

float CRaknetClient::LostCount() const {
    std::lock_guard<std::mutex> lock(m_counter_mutex);
    return m_lost;
}

std::size_t CRaknetClient::QueuedBytes() const {
    std::lock_guard<std::mutex> lock(m_queue_mutex);
    return m_queued_bytes;
}

bool CRaknetClient::QueueFull() const {
    std::lock_guard<std::mutex> lock(m_queue_mutex);
    return m_queue.size() >= kMaxQueued || m_queued_bytes >= kMaxQueuedBytes;
}

void CRaknetClient::Queue(const std::uint8_t* bytes, std::size_t length) {
    auto data = std::make_shared<LinkData>(static_cast<int>(length));
    if (length) std::memcpy(data->Bytes(), bytes, length);
    data->length = static_cast<int>(length);
    std::lock_guard<std::mutex> lock(m_queue_mutex);
    m_queued_bytes += length;
    m_queue.push_back(std::move(data));
}

void CRaknetClient::Handle(const std::vector<std::uint8_t>& bytes) {
    const std::uint8_t id = MessageId(bytes.data(), bytes.size());
    if (id == PeerLink::kReceiptAcked || id == PeerLink::kReceiptLost) {
        std::lock_guard<std::mutex> lock(m_counter_mutex);
        (id == PeerLink::kReceiptAcked ? m_acknowledged : m_lost) += 1.0f;
    } else if (id == PeerLink::kAttemptFailed || id == PeerLink::kConnectionLost) {
        // Without end, until Stop: the service may come (back) any time.
        m_peer->Connect(m_host, m_port, m_password, kAttempts, kAttemptIntervalMs);
    } else if (id == kJsonMessage) {
        // Queued without its id byte, so the reader gets the JSON text alone.
        Queue(bytes.data() + 1, bytes.size() - 1);
    } else if (IsServiceMessage(id)) {
        Queue(bytes.data(), bytes.size());
    }
}

// The first call only sets the baseline. After more than 3000 ms, both counters are scaled by
// 0.75, so old receipts weigh less but the ratio holds. For example, 40 acknowledged and 8 lost
// become 30 and 6, and LossPermille stays 166. Acknowledged is then floored at 1.
void CRaknetClient::Decay() {
    const std::uint32_t now = TickElapsed(m_start_tick, m_clock());
    std::lock_guard<std::mutex> lock(m_counter_mutex);
    if (!m_decay_started) {
        m_decay_started = true;
        m_last_decay = now;
        return;
    }
    if (TickElapsed(m_last_decay, now) <= kDecayEveryMs) return;
    m_acknowledged *= 0.75f;
    m_lost *= 0.75f;
    if (m_acknowledged < 1.0f) m_acknowledged = 1.0f;
    m_last_decay = now;
}

void CRaknetClient::Run() {
    // The link is only swapped while this thread is stopped.
    PeerLink* peer = m_peer.get();
    while (IsRunning()) {
        // While the queue is full, packets stay in the link unread until TakeAll makes room.
        std::unique_ptr<PeerPacket> packet = QueueFull() ? nullptr : peer->Receive();
        // Sleeps only when nothing came, and the inner loop drains everything waiting in one pass.
        if (!packet) std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
        while (packet) {
            Handle(packet->bytes);
            packet = QueueFull() ? nullptr : peer->Receive();
        }
        Decay();
    }
}
