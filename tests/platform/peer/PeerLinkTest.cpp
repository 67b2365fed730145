#include "PeerLink.h"

#include "FakePeerService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

const std::string kPassword = "abcdefghijklmno";

// The next packet, waiting up to the deadline; null when none came.
std::unique_ptr<PeerPacket> Next(PeerLink& link) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto packet = link.Receive()) return packet;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

std::uint8_t NextId(PeerLink& link) {
    auto packet = Next(link);
    return packet && !packet->bytes.empty() ? packet->bytes[0] : 0;
}

std::uint32_t Receipt(const PeerPacket& packet) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(packet.bytes[1 + i]) << (8 * i);
    return value;
}

// Starts `link` and connects it to `service`.
void Open(PeerLink& link, FakePeerService& service) {
    link.Startup();
    ASSERT_TRUE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10));
    ASSERT_EQ(NextId(link), PeerLink::kConnectionAccepted);
}

}  // namespace

TEST(PeerWire, FramesCutFromAnyPieces) {
    std::vector<std::uint8_t> stream;
    const std::uint8_t hello[] = {'p', 'w'};
    for (const auto& frame : {peerwire::Encode(peerwire::kHello, hello, 2), peerwire::Encode(peerwire::kPing, nullptr, 0),
                              peerwire::Encode(peerwire::kData, hello, 1)}) {
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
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
    EXPECT_FALSE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10)) << "before Startup";
    link.Startup();
    ASSERT_TRUE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10));
    EXPECT_EQ(NextId(link), PeerLink::kConnectionAccepted);
    EXPECT_EQ(link.NumberOfConnections(), 1);
    EXPECT_FALSE(link.Connect("127.0.0.1", service.Port(), kPassword, 3, 10)) << "already connected";

    ASSERT_TRUE(service.Send({139, '{', '}'}));
    auto packet = Next(link);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->bytes, (std::vector<std::uint8_t>{139, '{', '}'}));

    const std::uint8_t message[] = {135, 1, 2};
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
        ASSERT_TRUE(link.Connect("localhost", service.Port(), "wrongpassword!!", 3, 10));
        EXPECT_EQ(NextId(link), PeerLink::kConnectionRefused);
        EXPECT_EQ(link.NumberOfConnections(), 0);
        EXPECT_EQ(service.Refused(), 1);
    }
    {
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
        EXPECT_FALSE(link.Connect("192.0.2.1", service.Port(), kPassword, 3, 10));
        EXPECT_FALSE(link.Connect("127.0.0.1", service.Port(), kPassword, 0, 10));
    }
}

TEST(PeerLinkTest, ConnectionLostOnCloseAndOnAnOversizedFrame) {
    FakePeerService service(kPassword);
    PeerLink link;
    ASSERT_NO_FATAL_FAILURE(Open(link, service));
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
            service.Send({135, std::uint8_t(i), std::uint8_t(i >> 8)});
        }
    });
    for (int i = 0; i < kCount; ++i) {
        auto packet = Next(link);
        ASSERT_TRUE(packet) << i;
        ASSERT_EQ(packet->bytes, (std::vector<std::uint8_t>{135, std::uint8_t(i), std::uint8_t(i >> 8)})) << i;
    }
    sender.join();
}
