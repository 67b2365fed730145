// Digital Pings and the CEP time-out when the FSK decoding was held up (the
// program stalled) past the time-out point and the pings that followed it:
// both are judged on the stream's time at which they happened, not on when
// the FSK loop got round to them.

#include "HubFeed.h"

#include "EventCodes.h"
#include "QiPhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

constexpr int kPings = 4;

// The transmitter's side after the last packet: no carrier, then from 4.2 s
// (after the time-out point at 4.0 s) four 65 ms pings half a second apart.
std::vector<uint16_t> PingsAfterSilence(bool response) {
    siggen::FskShape shape;
    shape.carrierHz = 175000;
    siggen::FskGenerator gen(shape);
    std::vector<uint16_t> periods;
    gen.AppendCarrierOff(4200, periods);
    for (int i = 0; i < kPings; ++i) {
        gen.AppendCarrier(65, periods);
        gen.AppendCarrierOff(435, periods);
    }
    if (response) {
        // Power again from 6.2 s and the transmitter's answer to the
        // receiver's packet at 6.5 s.
        gen.AppendCarrier(310, periods);
        gen.AppendResponse(0xFF, periods);
        gen.AppendCarrier(50, periods);
        gen.AppendCarrierOff(100, periods);
    }
    return periods;
}

size_t Count(const std::vector<std::shared_ptr<MsgInfo>>& events, uint32_t type) {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [type](const auto& e) { return e->type == type; }));
}

// The index of the first event of `type`, or the count when none.
size_t First(const std::vector<std::shared_ptr<MsgInfo>>& events, uint32_t type) {
    return static_cast<size_t>(
        std::find_if(events.begin(), events.end(), [type](const auto& e) { return e->type == type; }) -
        events.begin());
}

}  // namespace

// The receiver's last packet (Received Power) ends at 0.5 s, so the CEP
// time-out falls at 4.0 s; the FSK reader went on while its loop stood still
// (four pings from 4.2 s), and the receiver's next packet (Signal Strength)
// ends at 6.5 s. The two loops then get to the silence in every order: the
// FSK loop judging it on the ASK stream at 7.0 s, the ASK loop taking the
// packet that ends it, or both at once; or neither, and the capture's end
// feeds what they left. Whichever sees its end first, it is told once, at
// 4.0 s, before the pings and the packet, with the hub reset.
TEST(PingsAfterStall, TheSilenceIsJudgedOnceWhicheverLoopSeesItsEndFirst) {
    struct Case {
        const char* name;
        // In turn, one FSK pass on the ASK stream settled at 7.0 s (F) or
        // not settled (U), or the ASK loop taking the next packet (A); then
        // settled passes until the pings are all taken.
        const char* order;
        // The transmitter answers the next packet (its FSK loop may take the
        // answer before the ASK loop takes the packet).
        bool response = false;
        // The ASK loop takes the packet on its own thread during the first
        // FSK passes.
        bool together = false;
        // Neither loop takes the packet nor the pings: the capture's end
        // feeds them all.
        bool captureEnd = false;
    } cases[] = {
        {"ASK stream settled past the pings", ""},
        {"ASK stream settling later", "UUU"},
        {"FSK pass first, then the next receiver packet", "FA"},
        {"next receiver packet noted first", "AF"},
        {"next receiver packet while the ASK stream is behind", "UUAUF"},
        {"transmitter's answer taken first", "UUA", true},
        {"both loops at once", "", false, true},
        {"all fed at the capture's end", "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubFeed feed;
        const bool nextPacket = std::string(c.order).find('A') != std::string::npos || c.together || c.captureEnd;
        std::vector<uint16_t> ask;
        feed.AppendAskPacket({0x04, 0x40}, 500, ask);
        const auto stream = [&feed](const std::vector<uint16_t>& samples) {
            const std::vector<uint8_t> bytes = feed.askBlocks.Encode(samples, 200);
            feed.askReader.Consume(bytes.data(), bytes.size());
            feed.askReader.Collector().Process();
        };
        stream(ask);
        std::shared_ptr<TriggerData> burst = feed.askReader.Collector().Pop();
        ASSERT_TRUE(burst);
        ASSERT_GT(RunAskBurst(feed.hub, feed.flow, burst).bytes, 0);
        const int64_t lastMs = feed.flow.LastMs();
        ASSERT_NEAR(500, lastMs, 5);
        // Dispatched before the silence: the time-out's reset must clear it.
        std::vector<std::shared_ptr<MsgInfo>> events = feed.Take();
        ASSERT_GT(feed.hub.GetReceivedPowerValue(), 0.0);

        const std::vector<uint16_t> periods = PingsAfterSilence(c.response);
        const std::vector<uint8_t> bytes = feed.fskBlocks.Encode(periods, 64);
        feed.fskReader.Consume(bytes.data(), bytes.size());
        ASSERT_EQ(static_cast<size_t>(kPings) + (c.response ? 1 : 0), feed.fskReader.QueuedCount());
        if (nextPacket) {
            const size_t streamed = ask.size();
            feed.AppendAskPacket({0x01, 0x80}, 6500, ask);
            feed.askGen.AppendIdle(20000, siggen::AskPacket().idleLevel, 0.0, ask);
            stream(std::vector<uint16_t>(ask.begin() + static_cast<std::ptrdiff_t>(streamed), ask.end()));
            ASSERT_EQ(1u, feed.askReader.Collector().QueuedCount());
        }
        const auto takePacket = [&feed] {
            const std::shared_ptr<TriggerData> next = feed.askReader.Collector().Pop();
            ASSERT_TRUE(next);
            EXPECT_GT(RunAskBurst(feed.hub, feed.flow, next).bytes, 0);
        };

        int passes = 0;
        const auto pass = [&](int64_t streamNowMs) {
            RunFskPass(feed.hub, feed.fskReader, feed.flow, streamNowMs);
            ++passes;
        };
        if (c.together) {
            std::thread askLoop(takePacket);
            for (int i = 0; i < 3; ++i) pass(7000);
            askLoop.join();
        }
        for (const char* step = c.order; *step; ++step) {
            if (*step == 'A') takePacket();
            else pass(*step == 'F' ? 7000 : kStreamClockUnsettled);
        }
        if (c.captureEnd) FeedLastBursts(feed.hub, feed.askReader.Collector(), feed.fskReader, feed.flow);
        else while (passes < 3 * kPings) pass(7000);

        const std::vector<std::shared_ptr<MsgInfo>> later = feed.Take();
        events.insert(events.end(), later.begin(), later.end());
        EXPECT_EQ(static_cast<size_t>(kPings), Count(events, EventType::DigitalPing));
        const size_t timeouts = Count(events, EventType::CepTimeout);
        EXPECT_EQ(1u, timeouts);
        if (timeouts == 0) continue;
        const size_t timeout = First(events, EventType::CepTimeout);
        EXPECT_EQ((lastMs + kCepTimeoutMs) * 1000, events[timeout]->StartUs());
        // After the last packet, before the pings and the packet that ended
        // the silence.
        EXPECT_EQ(1u, timeout);
        EXPECT_LT(timeout, First(events, EventType::DigitalPing));
        EXPECT_EQ(nextPacket ? 1u : 0u, Count(events, 0x01));
        EXPECT_LT(timeout, First(events, 0x01));
        EXPECT_EQ(0.0, feed.hub.GetReceivedPowerValue());
        if (!nextPacket) {
            EXPECT_EQ(-(lastMs + kCepTimeoutMs), feed.flow.LastMs());
        } else {
            EXPECT_NEAR(6500, feed.flow.LastMs(), 5);
            // The reset came before the packet was decoded: its phase stands.
            EXPECT_EQ(QiPhase::PowerPing, feed.hub.AskPhase());
        }
    }
}
