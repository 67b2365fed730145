// Digital Pings and the CEP time-out when the FSK decoding was held up (the
// program stalled) past the time-out point and the pings that followed it:
// both are judged on the stream's time at which they happened, not on when
// the FSK loop got round to them.

#include "HubFeed.h"

#include "EventCodes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int64_t kLastPacketUs = 500000;
constexpr int kPings = 4;

// The transmitter's side after the last packet: no carrier, then from 4.2 s
// (after the time-out point at 4.0 s) four 65 ms pings half a second apart.
std::vector<uint16_t> PingsAfterSilence() {
    siggen::FskShape shape;
    shape.carrierHz = 175000;
    siggen::FskGenerator gen(shape);
    std::vector<uint16_t> periods;
    gen.AppendCarrierOff(4200, periods);
    for (int i = 0; i < kPings; ++i) {
        gen.AppendCarrier(65, periods);
        gen.AppendCarrierOff(435, periods);
    }
    return periods;
}

size_t Count(const std::vector<std::shared_ptr<MsgInfo>>& events, uint32_t type) {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [type](const auto& e) { return e->type == type; }));
}

}  // namespace

TEST(PingsAfterStall, EveryPingShowsWhenTheFskDecodingWasHeldBackPastThem) {
    struct Case {
        const char* name;
        // Passes of the FSK loop that see the ASK stream unsettled before
        // it is settled at 7 s (its loop catching up too).
        int unsettledPasses;
        // The receiver's next packet, noted before the FSK loop catches up
        // (0: none).
        int64_t nextPacketUs;
    } cases[] = {
        {"ASK stream settled past the pings", 0, 0},
        {"ASK stream settling later", 3, 0},
        {"next receiver packet noted first", 0, 6500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubFeed feed;
        feed.flow.Note(kLastPacketUs);
        // The FSK reader went on while its loop stood still.
        const std::vector<uint16_t> periods = PingsAfterSilence();
        const std::vector<uint8_t> bytes = feed.fskBlocks.Encode(periods, 64);
        feed.fskReader.Consume(bytes.data(), bytes.size());
        ASSERT_EQ(static_cast<size_t>(kPings), feed.fskReader.QueuedCount());
        if (c.nextPacketUs > 0) feed.flow.Note(c.nextPacketUs);

        for (int pass = 0; pass < 3 * kPings; ++pass)
            RunFskPass(feed.hub, feed.fskReader, feed.flow, pass < c.unsettledPasses ? kStreamClockUnsettled : 7000);
        const auto events = feed.Take();
        EXPECT_EQ(static_cast<size_t>(kPings), Count(events, EventType::DigitalPing));
        if (c.nextPacketUs == 0) {
            ASSERT_EQ(1u, Count(events, EventType::CepTimeout));
            // The time-out happened before the first ping.
            EXPECT_EQ(EventType::CepTimeout, events.front()->type);
            EXPECT_EQ(-4000, feed.flow.LastMs());
        }
    }
}
