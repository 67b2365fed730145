/*
 * Tests the peerwire framing and PeerLink, a client that connects to a local service over that
 * framing. The link's results arrive asynchronously: Connect only starts an attempt, and its
 * outcome, losses and send receipts later come out of Receive as packets whose first byte is an
 * event id. Next polls Receive until a deadline, and the other helpers build on it. Startup must
 * come before Connect. FakePeerService plays a well-behaved service, while ScriptedService answers
 * a hello with fixed bytes to test broken handshakes.
 */
#include "PeerLink.h"

#include "FakePeerService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>

namespace {

// Shared by the link and FakePeerService. The refusal case uses a different password of the same
// length, so only the content differs.
const std::string kPassword = "abcdefghijklmno";

// The next packet, waiting up to the deadline; null when none came.
std::unique_ptr<PeerPacket> Next(PeerLink& link) {
    // Polls every 2 ms for up to 30 s; a packet that never comes makes the caller's check fail
    // instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto packet = link.Receive()) return packet;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

// Returns 0 both when no packet came and when the packet is empty.
std::uint8_t NextId(PeerLink& link) {
    auto packet = Next(link);
    return packet && !packet->bytes.empty() ? packet->bytes[0] : 0;
}

// Bytes 1 to 4 of an ack or loss packet, read little-endian: 01 02 00 00 gives 0x0201 = 513. The
// packet must hold at least 5 bytes.
std::uint32_t Receipt(const PeerPacket& packet) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(packet.bytes[1 + i]) << (8 * i);
    return value;
}

// Starts `link` and connects it to `service`.
void Open(PeerLink& link, FakePeerService& service) {
    // A failed ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test.
    link.Startup();
    ASSERT_TRUE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10));
    ASSERT_EQ(NextId(link), PeerLink::kConnectionAccepted);
}

}  // namespace

// The stream is fed one byte at a time, and the inner loop drains every complete frame after each
// byte, so headers and payloads are split at every possible point.
TEST(PeerWire, FramesCutFromAnyPieces) {
    std::vector<std::uint8_t> stream;
    const std::uint8_t hello[] = {'p', 'w'};
    for (const auto& frame : {peerwire::Encode(peerwire::kHello, hello, 2), peerwire::Encode(peerwire::kPing, nullptr, 0),
                              peerwire::Encode(peerwire::kData, hello, 1)}) {
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Each frame is a 4-byte length, one kind byte and the payload: 4+1+2 = 7, 4+1+0 = 5 and 4+1+1
    // = 6.
    EXPECT_EQ(stream.size(), 7u + 5u + 6u);
    peerwire::FrameReader reader;
    std::vector<peerwire::Frame> frames;
    peerwire::Frame frame;
    for (std::uint8_t byte : stream) {
        reader.Feed(&byte, 1);
        while (reader.Next(frame) == peerwire::FrameReader::Result::kFrame) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].kind, peerwire::kHello);
    EXPECT_EQ(frames[0].payload, (std::vector<std::uint8_t>{'p', 'w'}));
    EXPECT_EQ(frames[1].kind, peerwire::kPing);
    EXPECT_TRUE(frames[1].payload.empty());
    EXPECT_EQ(frames[2].payload, (std::vector<std::uint8_t>{'p'}));
}

// The length counts the kind byte plus the payload. A length of 0, or one above kMaxPayload+1, is
// rejected as soon as the header is in. kMaxPayload+1 is the largest allowed length and just waits
// for its body.
TEST(PeerWire, LengthsOutsideTheLimitEndTheStream) {
    const struct {
        std::uint32_t body;
        peerwire::FrameReader::Result result;
    } cases[] = {
        {0, peerwire::FrameReader::Result::kTooLong},
        {std::uint32_t(peerwire::kMaxPayload) + 2, peerwire::FrameReader::Result::kTooLong},
        {0xFFFFFFFFu, peerwire::FrameReader::Result::kTooLong},
        {std::uint32_t(peerwire::kMaxPayload) + 1, peerwire::FrameReader::Result::kNeedMore},
    };
    for (const auto& c : cases) {
        // Big-endian length, as Header below also builds it.
        const std::uint8_t header[] = {std::uint8_t(c.body >> 24), std::uint8_t(c.body >> 16),
                                       std::uint8_t(c.body >> 8), std::uint8_t(c.body)};
        peerwire::FrameReader reader;
        reader.Feed(header, 4);
        peerwire::Frame frame;
        EXPECT_EQ(reader.Next(frame), c.result) << c.body;
    }
}

TEST(PeerLinkTest, ConnectsSendsAndReceives) {
    FakePeerService service(kPassword);
    PeerLink link;
    // Connect fails before Startup.
    EXPECT_FALSE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10)) << "before Startup";
    link.Startup();
    ASSERT_TRUE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10));
    EXPECT_EQ(NextId(link), PeerLink::kConnectionAccepted);
    EXPECT_EQ(link.NumberOfConnections(), 1);
    // A second Connect is refused while a connection is open.
    EXPECT_FALSE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10)) << "already connected";

    ASSERT_TRUE(service.Send({139, '{', '}'}));
    auto packet = Next(link);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->bytes, (std::vector<std::uint8_t>{139, '{', '}'}));

    const std::uint8_t message[] = {135, 1, 2};
    // Send returns a nonzero receipt right away; the acknowledgement arrives later as a 5-byte
    // packet carrying the same receipt.
    const std::uint32_t receipt = link.Send(message, sizeof message);
    EXPECT_NE(receipt, 0u);
    auto ack = Next(link);
    ASSERT_TRUE(ack);
    ASSERT_EQ(ack->bytes.size(), 5u);
    EXPECT_EQ(ack->bytes[0], PeerLink::kReceiptAcked);
    EXPECT_EQ(Receipt(*ack), receipt);
    const auto got = service.WaitForMessages(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::uint8_t>{135, 1, 2}));
}

TEST(PeerLinkTest, RefusalsFailuresAndLosses) {
    FakePeerService service(kPassword);
    {
        PeerLink link;
        link.Startup();
        // A wrong password still starts the attempt; the refusal comes later as a packet, and the
        // service counts it.
        ASSERT_TRUE(link.Connect("localhost", service.Port(), "wrongpassword!!", 3, 10));
        EXPECT_EQ(NextId(link), PeerLink::kConnectionRefused);
        EXPECT_EQ(link.NumberOfConnections(), 0);
        EXPECT_EQ(service.Refused(), 1);
    }
    {
        // ClosedPort gives a port with no listener, so the attempt fails asynchronously rather
        // than in Connect.
        ClosedPort closed;
        PeerLink link;
        link.Startup();
        ASSERT_TRUE(link.Connect("127.0.0.1", closed.Port(), kPassword, 3, 10));
        EXPECT_EQ(NextId(link), PeerLink::kAttemptFailed);
        // Not connected: a send is lost, and says so with its receipt.
        const std::uint8_t byte = 139;
        const std::uint32_t receipt = link.Send(&byte, 1);
        auto lost = Next(link);
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->bytes[0], PeerLink::kReceiptLost);
        EXPECT_EQ(Receipt(*lost), receipt);
    }
    {
        // The password travels in clear: never off this machine.
        PeerLink link;
        link.Startup();
        // These attempts are rejected by Connect itself, with no packet. A fourth argument of 0 is
        // rejected the same way.
        EXPECT_FALSE(link.Connect("192.0.2.1", service.Port(), kPassword, 3, 10));
        EXPECT_FALSE(link.Connect("127.0.0.1", service.Port(), kPassword, 0, 10));
    }
}

TEST(PeerLinkTest, ConnectionLostOnCloseAndOnAnOversizedFrame) {
    FakePeerService service(kPassword);
    PeerLink link;
    ASSERT_NO_FATAL_FAILURE(Open(link, service));
    // The service closes its side; the link reports the loss and drops its connection count to 0.
    service.Drop();
    EXPECT_EQ(NextId(link), PeerLink::kConnectionLost);
    EXPECT_EQ(link.NumberOfConnections(), 0);

    // A lost link connects again on request.
    ASSERT_TRUE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10));
    ASSERT_EQ(NextId(link), PeerLink::kConnectionAccepted);
    ASSERT_TRUE(service.SendOversizedFrame());
    EXPECT_EQ(NextId(link), PeerLink::kConnectionLost);
}

TEST(PeerLinkTest, AFullQueueHoldsTheServiceBackAndLosesNothing) {
    FakePeerService service(kPassword);
    PeerLink link;
    ASSERT_NO_FATAL_FAILURE(Open(link, service));
    constexpr int kCount = int(PeerLink::kMaxQueued) * 3;
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) {
            // i is sent as a low byte and a high byte, so all kCount messages stay distinct and
            // their order can be checked.
            service.Send({135, std::uint8_t(i), std::uint8_t(i >> 8)});
        }
    });
    // The reader starts only after the sender may already have filled the queue; every message
    // must still arrive, in order.
    for (int i = 0; i < kCount; ++i) {
        auto packet = Next(link);
        ASSERT_TRUE(packet) << i;
        ASSERT_EQ(packet->bytes, (std::vector<std::uint8_t>{135, std::uint8_t(i), std::uint8_t(i >> 8)})) << i;
    }
    sender.join();
}

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Header(std::uint32_t body) {
    return {std::uint8_t(body >> 24), std::uint8_t(body >> 16), std::uint8_t(body >> 8), std::uint8_t(body)};
}

// Takes a raw kind byte, so tests can also encode kinds the enum does not name.
Bytes FrameOf(std::uint8_t kind, const Bytes& payload = {}) {
    return peerwire::Encode(static_cast<peerwire::Kind>(kind), payload.data(), payload.size());
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A service that answers every hello with bytes of the test's choosing, then
// closes the connection or leaves it open for as long as it lives.
class ScriptedService {
public:
    // Listen fills m_port before the thread starts, so Port() is ready as soon as the constructor
    // returns.
    ScriptedService(Bytes answer, bool close) : m_answer(std::move(answer)), m_close(close) {
        m_listen = FakePeerService::Listen(m_port);
        m_thread = std::thread([this] { Loop(); });
    }
    // The thread is joined before any descriptor is closed, because Loop still uses m_listen and
    // m_open until it sees m_stop.
    ~ScriptedService() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_open) ::close(fd);
        ::close(m_listen);
    }
    std::uint16_t Port() const { return m_port; }

private:
    // For each accepted connection, Loop reads until one whole frame, taken as the hello, has been
    // cut. It then sends the answer and closes or keeps the socket. The 20 ms poll timeouts let it
    // notice m_stop.
    void Loop() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            peerwire::FrameReader reader;
            peerwire::Frame frame;
            std::uint8_t buffer[256];
            bool hello = false;
            while (!hello && !m_stop) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                // The peer closed or recv failed, so no answer is sent, but the socket is still
                // closed or kept below.
                if (n <= 0) break;
                reader.Feed(buffer, static_cast<std::size_t>(n));
                hello = reader.Next(frame) == peerwire::FrameReader::Result::kFrame;
            }
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
            // would kill the test.
            if (hello && !m_answer.empty()) ::send(fd, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
            if (m_close) {
                ::close(fd);
            } else {
                m_open.push_back(fd);
            }
        }
    }

    Bytes m_answer;
    bool m_close;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_open;
    std::thread m_thread;
};

}  // namespace

// What a broken or hostile service may answer a hello with. Only a
// well-formed welcome or refusal decides the attempt; whatever comes before
// it is not delivered, and a bad length or a connection closed early fails
// the attempt.
TEST(PeerLinkTest, HostileHandshakes) {
    const struct {
        const char* name;
        Bytes answer;
        bool close;
        std::uint8_t outcome;
    } cases[] = {
        {"zero length", Header(0), false, PeerLink::kAttemptFailed},
        {"length of 4 GiB", Header(0xFFFFFFFFu), false, PeerLink::kAttemptFailed},
        {"closed without an answer", {}, true, PeerLink::kAttemptFailed},
        {"welcome cut short", Header(1), true, PeerLink::kAttemptFailed},
        {"unknown kinds, then a refusal", Join({FrameOf(0), FrameOf(99, {1, 2}), FrameOf(peerwire::kRefused)}), false,
         PeerLink::kConnectionRefused},
        {"messages and pings, then a welcome",
         Join({FrameOf(peerwire::kData, {139, '{', '}'}), FrameOf(peerwire::kData, {14, 1, 0, 0, 0}),
               FrameOf(peerwire::kPing), FrameOf(peerwire::kWelcome)}),
         false, PeerLink::kConnectionAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedService service(c.answer, c.close);
        PeerLink link;
        link.Startup();
        // Whatever the answer, Connect itself succeeds; the outcome comes only through Receive.
        ASSERT_TRUE(link.Connect("127.0.0.1", service.Port(), kPassword, 1, 10));
        EXPECT_EQ(NextId(link), c.outcome);
        EXPECT_EQ(link.NumberOfConnections(), c.outcome == PeerLink::kConnectionAccepted ? 1 : 0);
        // Frames the service sent before its welcome or refusal must not be delivered.
        EXPECT_EQ(link.Receive(), nullptr);
    }
}

// What a broken or hostile service may send on an open connection. A bad
// length or a frame cut short ends the connection (nothing after it could be
// trusted); other nonsense is dropped, and messages that would pass for the
// link's own events are counted as dropped. Either way the next well-formed
// message arrives.
TEST(PeerLinkTest, HostileStreamsAreDroppedOrEndTheConnection) {
    // A time stamp id followed by 8 bytes; a message placed behind it is still checked, as the
    // last case shows.
    const Bytes stamp{PeerLink::kTimeStamp, 1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* name;
        Bytes bytes;
        bool close;  // the service closes the connection after the bytes
        bool lost;
        std::uint64_t dropped;
    } cases[] = {
        {"zero length", Header(0), false, true, 0},
        {"length of 4 GiB", Header(0xFFFFFFFFu), false, true, 0},
        {"length with only the top bit", Header(0x80000000u), false, true, 0},
        {"closed mid-header", {0, 0}, true, true, 0},
        {"closed mid-body", Join({Header(10), {peerwire::kData, 139, '{'}}), true, true, 0},
        {"unknown kinds", Join({FrameOf(0, {1, 2}), FrameOf(200, {139}), FrameOf(255)}), false, false, 0},
        {"handshake frames again",
         Join({FrameOf(peerwire::kHello, {'x'}), FrameOf(peerwire::kWelcome), FrameOf(peerwire::kRefused),
               FrameOf(peerwire::kPong)}),
         false, false, 0},
        {"empty message", FrameOf(peerwire::kData), false, false, 1},
        {"forged link events",
         Join({FrameOf(peerwire::kData, {14, 1, 0, 0, 0}), FrameOf(peerwire::kData, {15, 1, 0, 0, 0}),
               FrameOf(peerwire::kData, {16}), FrameOf(peerwire::kData, {17}), FrameOf(peerwire::kData, {18}),
               FrameOf(peerwire::kData, {22})}),
         false, false, 6},
        {"forged link event behind a time stamp", FrameOf(peerwire::kData, Join({stamp, {22}})), false, false, 1},
    };
    FakePeerService service(kPassword);
    PeerLink link;
    ASSERT_NO_FATAL_FAILURE(Open(link, service));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops are counted per case, as the difference from this value.
        const std::uint64_t droppedBefore = link.DroppedMessages();
        ASSERT_TRUE(service.SendFrame(c.bytes));
        if (c.close) service.Drop();
        // A case that ends the connection reconnects, so the next case runs on a fresh connection.
        if (c.lost) {
            ASSERT_EQ(NextId(link), PeerLink::kConnectionLost);
            ASSERT_TRUE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10));
            ASSERT_EQ(NextId(link), PeerLink::kConnectionAccepted);
        }
        // Time-stamped messages of the service itself pass.
        const Bytes stamped = Join({stamp, {139, 'o', 'k'}});
        // After every case, a stamped message of the service must still arrive intact, which shows
        // the stream recovered.
        ASSERT_TRUE(service.Send(stamped));
        auto packet = Next(link);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->bytes, stamped);
        EXPECT_EQ(link.DroppedMessages() - droppedBefore, c.dropped);
        // Nothing is left queued once the message has been received.
        EXPECT_EQ(link.QueuedBytes(), 0u);
    }
}

// A service sending messages of the largest size while nobody receives:
// the link holds at most about kMaxQueuedBytes, then stops reading; nothing
// is lost.
TEST(PeerLinkTest, QueuedBytesAreBounded) {
    FakePeerService service(kPassword);
    PeerLink link;
    ASSERT_NO_FATAL_FAILURE(Open(link, service));
    // Three times as many maximum-size messages as fit in kMaxQueuedBytes, so the bound must be
    // reached.
    constexpr int kCount = int(PeerLink::kMaxQueuedBytes / peerwire::kMaxPayload) * 3;
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) {
            Bytes message(peerwire::kMaxPayload, std::uint8_t(i));
            message[0] = 135;
            service.Send(message);
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until the queue reaches the bound, or until the deadline passes.
    while (link.QueuedBytes() < PeerLink::kMaxQueuedBytes && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Give the link every chance to read past the bound.
    std::size_t most = 0;
    for (int i = 0; i < 50; ++i) {
        most = std::max(most, link.QueuedBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_GE(most, PeerLink::kMaxQueuedBytes);
    // The link may overshoot the bound by at most one message: after crossing it, the link stops
    // reading.
    EXPECT_LE(most, PeerLink::kMaxQueuedBytes + peerwire::kMaxPayload);
    for (int i = 0; i < kCount; ++i) {
        auto packet = Next(link);
        ASSERT_TRUE(packet) << i;
        ASSERT_EQ(packet->bytes.size(), peerwire::kMaxPayload) << i;
        // Byte 1 carries the low byte of i, which checks both order and completeness.
        ASSERT_EQ(packet->bytes[1], std::uint8_t(i)) << i;
    }
    sender.join();
    // Once every message has been received, the queue is empty.
    EXPECT_EQ(link.QueuedBytes(), 0u);
}
