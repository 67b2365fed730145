/*
 * Keeps one TCP link to a service on the local machine, driven by a background thread that Startup
 * creates and Shutdown joins. Connect only records the target and moves the state from idle to
 * connecting; the thread then makes up to the given number of attempts, each a non-blocking
 * connect, a hello frame carrying the password and a wait for welcome or refusal. Once connected,
 * the thread serves the socket: it queues data frames for Receive, answers pings and ends the link
 * on silence, an oversized frame or a closed peer. Outcomes reach the caller as event messages in
 * the same queue as the data. m_mutex guards state, options and the stop flag, m_write_mutex the
 * socket and every write, m_queue_mutex the queue.
 */
#include "PeerLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Every wait on the link's thread is cut into slices this long, so Shutdown is noticed within
// about 50 ms.
constexpr int kStepMs = 50;              // longest wait between looks at the stop flag
// The budget covers connect, hello and the answer together, counted from one start time in
// TryOnce.
constexpr int kConnectTimeoutMs = 3000;  // one attempt's TCP connect and handshake
constexpr int kPingEveryMs = 5000;
constexpr int kSendTimeoutMs = 5000;

// Uses the steady clock, so changes to the wall clock do not shorten or stretch time-outs.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The first address of a loopback host, or false.
bool ResolveLoopback(const std::string& host, std::uint16_t port, sockaddr_storage& out, socklen_t& length) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that fails to resolve, or resolves to nothing, is rejected before any socket is made.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            sockaddr_in in = *reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            if ((ntohl(in.sin_addr.s_addr) >> 24) != 127) continue;
            in.sin_port = htons(port);
            std::memcpy(&out, &in, sizeof in);
            length = sizeof in;
            ok = true;
        } else if (a->ai_family == AF_INET6) {
            sockaddr_in6 in6 = *reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            if (!IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr)) continue;
            in6.sin6_port = htons(port);
            std::memcpy(&out, &in6, sizeof in6);
            length = sizeof in6;
            ok = true;
        }
    }
    freeaddrinfo(found);
    return ok;
}

// Whether a received message is one the service may send: not empty, and
// not carrying (after a time stamp, if any) an identifier of the link's own
// events, which the receiver could not tell from the real ones.
bool MayComeFromService(const std::vector<std::uint8_t>& bytes) {
    // Empty payloads are refused, because an identifier is needed to tell data from the link's own
    // events.
    if (bytes.empty()) return false;
    std::uint8_t id = bytes[0];
    // A time-stamped message is judged by the identifier at index 9, after the stamp's byte and
    // the eight bytes that follow it; a shorter one is judged by the stamp identifier itself.
    if (id == PeerLink::kTimeStamp && bytes.size() >= 10) id = bytes[9];
    switch (id) {
        case PeerLink::kReceiptAcked:
        case PeerLink::kReceiptLost:
        case PeerLink::kConnectionAccepted:
        case PeerLink::kAttemptFailed:
        case PeerLink::kConnectionRefused:
        case PeerLink::kConnectionLost:
            return false;
        default:
            return true;
    }
}

}  // namespace

struct PeerLink::Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

PeerLink::PeerLink() = default;

// Shutdown is harmless on a link that was never started, because there is no joinable thread to
// wait for.
PeerLink::~PeerLink() { Shutdown(0); }

void PeerLink::Startup() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second Startup while running does nothing; clearing m_stop lets the link start again after
    // a Shutdown.
    if (m_started) return;
    m_started = true;
    m_stop = false;
    m_thread = std::thread(&PeerLink::Run, this);
}

bool PeerLink::Connect(const std::string& host, std::uint16_t port, const std::string& password, int attempts,
                       int intervalMs) {
    sockaddr_storage address{};
    socklen_t length = 0;
    // The host is resolved here only to refuse a bad target at once; each attempt resolves it
    // again.
    if (attempts <= 0 || !ResolveLoopback(host, port, address, length)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only one connection or attempt at a time: a link that is stopping, connected or already
    // connecting returns false.
    if (!m_started || m_stop || m_state != State::kIdle) return false;
    m_host = host;
    m_port = port;
    m_password = password;
    m_attempts = attempts;
    m_interval_ms = intervalMs < 0 ? 0 : intervalMs;
    m_state = State::kConnecting;
    m_wake.notify_all();
    return true;
}

int PeerLink::NumberOfConnections() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state == State::kConnected ? 1 : 0;
}

void PeerLink::SetOccasionalPing(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ping = on;
}

void PeerLink::SetUnreliableTimeout(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unreliable_timeout_ms = ms;
}

void PeerLink::SetTimeoutTime(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A zero or negative value falls back to 10000 ms of silence before the link is counted lost.
    m_timeout_ms = ms > 0 ? ms : 10000;
}

void PeerLink::Shutdown(int) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    // Wakes a Serve that is waiting for queue space, so the join below does not wait out that
    // slice.
    m_queue_space.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // The socket is closed only after the thread has ended, so the thread never polls a descriptor
    // that has been closed and reused.
    CloseSocket();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = State::kIdle;
    m_started = false;
}

std::uint32_t PeerLink::Send(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t receipt = ++m_next_receipt;
    // When the counter wraps, 0 is skipped, so a receipt is never 0.
    if (receipt == 0) receipt = ++m_next_receipt;
    const bool ok = length <= peerwire::kMaxPayload && WriteFrame(peerwire::kData, bytes, length);
    // The event is queued before Send returns: acked means the whole frame was handed to the
    // socket; lost means it was too long, there was no socket or the write broke.
    PushEvent(ok ? kReceiptAcked : kReceiptLost, receipt, true);
    return receipt;
}

std::unique_ptr<PeerPacket> PeerLink::Receive() {
    std::lock_guard<std::mutex> lock(m_queue_mutex);
    if (m_queue.empty()) return nullptr;
    auto packet = std::make_unique<PeerPacket>();
    packet->bytes = std::move(m_queue.front());
    m_queue.pop_front();
    m_queued_bytes -= packet->bytes.size();
    // Wakes Serve if a full queue was holding back its reading.
    m_queue_space.notify_all();
    return packet;
}

std::size_t PeerLink::QueuedBytes() const {
    std::lock_guard<std::mutex> lock(m_queue_mutex);
    return m_queued_bytes;
}

void PeerLink::Push(std::vector<std::uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(m_queue_mutex);
    m_queued_bytes += bytes.size();
    m_queue.push_back(std::move(bytes));
}

void PeerLink::PushEvent(Identifier id, std::uint32_t receipt, bool withReceipt) {
    std::vector<std::uint8_t> bytes{id};
    if (withReceipt) {
        // The receipt follows the identifier, low byte first: receipt 0x01020304 gives the bytes
        // 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(receipt >> (8 * i)));
    }
    Push(std::move(bytes));
}

bool PeerLink::WriteFrame(peerwire::Kind kind, const std::uint8_t* bytes, std::size_t length) {
    // The frame is encoded outside the lock; the lock then keeps frames from Send and from the
    // link's thread from interleaving on the wire.
    const std::vector<std::uint8_t> frame = peerwire::Encode(kind, bytes, length);
    std::lock_guard<std::mutex> lock(m_write_mutex);
    if (m_fd < 0) return false;
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Half a frame on the wire: the stream is broken; the link's
            // thread sees the end and reports the connection lost.
            ::shutdown(m_fd, SHUT_RDWR);
            // shutdown rather than close keeps the descriptor valid for Serve, which then reads
            // the end and reports the link lost.
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void PeerLink::CloseSocket() {
    std::lock_guard<std::mutex> lock(m_write_mutex);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool PeerLink::Rest(int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // True when the full time passed; false as soon as Shutdown sets the stop flag.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void PeerLink::Run() {
    for (;;) {
        State state;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Sleeps until Connect moves the state away from idle or Shutdown asks the thread to
            // end.
            m_wake.wait(lock, [this] { return m_stop || m_state != State::kIdle; });
            if (m_stop) return;
            state = m_state;
        }
        if (state == State::kConnecting) {
            Attempt();
        } else {
            Serve();
        }
    }
}

void PeerLink::Attempt() {
    int attempts;
    int interval;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        attempts = m_attempts;
        interval = m_interval_ms;
    }
    for (int i = 0; i < attempts; ++i) {
        // The interval separates attempts only; a stop during the rest abandons the attempt
        // without an event.
        if (i > 0 && !Rest(interval)) return;
        Address address;
        std::string host;
        std::uint16_t port;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
            host = m_host;
            port = m_port;
        }
        if (!ResolveLoopback(host, port, address.storage, address.length)) continue;
        const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        // A failed attempt has already closed its socket; a decided one has set the state and
        // queued its event.
        if (TryOnce(fd, address)) return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) return;
        // The state is reset only if nothing else changed it, then a single failure event covers
        // all attempts.
        if (m_state == State::kConnecting) m_state = State::kIdle;
    }
    PushEvent(kAttemptFailed);
}

// One attempt on a fresh non-blocking socket: connect, hello, the service's
// answer. True when the attempt decided the outcome (welcome or refusal).
bool PeerLink::TryOnce(int fd, const Address& address) {
    std::string password;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        password = m_password;
    }
    const auto start = Clock::now();
    auto waitFor = [&](short events) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop) return false;
            }
            const long long left = kConnectTimeoutMs - MsSince(start);
            if (left <= 0) return false;
            pollfd p{fd, events, 0};
            // Each poll waits at most 50 ms or what is left of the 3000 ms budget, whichever is
            // smaller, so both the stop flag and the deadline are checked.
            const int r = ::poll(&p, 1, static_cast<int>(left < kStepMs ? left : kStepMs));
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    };
    // A non-blocking connect normally reports EINPROGRESS; writability then signals completion,
    // and SO_ERROR gives the result.
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0 || errno == EINPROGRESS;
    if (ok) ok = waitFor(POLLOUT);
    if (ok) {
        int error = 0;
        socklen_t size = sizeof error;
        ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (ok) {
        // Back to blocking with a send time-out: a service that stops
        // reading makes a send fail instead of hanging its caller.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        timeval tv{kSendTimeoutMs / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        const std::vector<std::uint8_t> hello = peerwire::Encode(
            peerwire::kHello, reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
        // The hello is sent as one call, and any short send fails the attempt.
        ok = ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size());
    }
    // Reset so that bytes left from an earlier connection are not parsed as frames of this one.
    // Bytes that arrive right after the welcome stay in the reader for Serve.
    m_reader = peerwire::FrameReader();
    peerwire::Frame frame;
    while (ok) {
        const auto result = m_reader.Next(frame);
        if (result == peerwire::FrameReader::Result::kTooLong) break;
        if (result == peerwire::FrameReader::Result::kFrame) {
            if (frame.kind == peerwire::kWelcome) {
                {
                    std::lock_guard<std::mutex> lock(m_write_mutex);
                    m_fd = fd;
                }
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_state = State::kConnected;
                }
                PushEvent(kConnectionAccepted);
                return true;
            }
            if (frame.kind == peerwire::kRefused) {
                ::close(fd);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_state = State::kIdle;
                }
                PushEvent(kConnectionRefused);
                return true;
            }
            // Frames other than welcome or refusal are ignored while waiting for the answer.
            continue;
        }
        if (!waitFor(POLLIN)) break;
        std::uint8_t buffer[4096];
        // MSG_DONTWAIT is needed because the socket is blocking again, and poll already said data
        // is there.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        m_reader.Feed(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return false;
}

void PeerLink::Serve() {
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_write_mutex);
        fd = m_fd;
    }
    auto lastReceived = Clock::now();
    auto lastPing = Clock::now();
    // Without a socket, the loop is skipped and the link is reported lost at once.
    bool lost = fd < 0;
    std::vector<std::uint8_t> buffer(64 * 1024);
    peerwire::Frame frame;
    while (!lost) {
        bool ping;
        int timeout;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
            ping = m_ping;
            timeout = m_timeout_ms;
        }
        // Frames already read come first; a full queue holds back reading
        // (and with it the service), never drops a message.
        bool full;
        {
            std::unique_lock<std::mutex> lock(m_queue_mutex);
            full = m_queue.size() >= kMaxQueued || m_queued_bytes >= kMaxQueuedBytes;
            if (full) m_queue_space.wait_for(lock, std::chrono::milliseconds(kStepMs));
        }
        if (full) {
            // Waiting on a full queue is not silence from the service, so it must not count toward
            // the time-out.
            lastReceived = Clock::now();
            continue;
        }
        const auto result = m_reader.Next(frame);
        if (result == peerwire::FrameReader::Result::kTooLong) {
            lost = true;
            break;
        }
        if (result == peerwire::FrameReader::Result::kFrame) {
            if (frame.kind == peerwire::kData) {
                if (MayComeFromService(frame.payload)) {
                    Push(std::move(frame.payload));
                } else {
                    // A data frame that could be mistaken for one of the link's own events is
                    // counted and discarded.
                    ++m_dropped;
                }
            } else if (frame.kind == peerwire::kPing) {
                // A failed pong breaks the stream via WriteFrame, and the next recv then ends the
                // link.
                WriteFrame(peerwire::kPong, nullptr, 0);
            }
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kStepMs);
        if (r > 0) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // recv returning 0 means the service closed its end.
            if (n <= 0) {
                lost = true;
                break;
            }
            m_reader.Feed(buffer.data(), static_cast<std::size_t>(n));
            lastReceived = Clock::now();
        } else if (r < 0 && errno != EINTR) {
            lost = true;
            break;
        }
        if (ping && MsSince(lastPing) >= kPingEveryMs) {
            WriteFrame(peerwire::kPing, nullptr, 0);
            lastPing = Clock::now();
        }
        // lastReceived moves only when bytes arrive or the queue is full, so a quiet service with
        // ping off is lost after timeout milliseconds.
        if (MsSince(lastReceived) > timeout) lost = true;
    }
    // The socket is closed before the state turns idle, so a new Connect cannot start while this
    // descriptor is still held.
    CloseSocket();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = State::kIdle;
    }
    PushEvent(kConnectionLost);
}
