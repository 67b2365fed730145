// The CEP time-out across signal the device dropped (its buffer overflowed
// while the program stalled): the receiver may have spoken in the gap, so
// the silence is judged from the gap's end, by both loops, whether the loops
// decoded the packets before the gap in time or only after the stall.

#include "HubFeed.h"

#include "EventCodes.h"
#include "SampleBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr size_t kBlockSamples = 400;  // 10 ms

// The ASK port's blocks, with a block counter that can jump over dropped
// blocks.
class AskPort {
public:
    explicit AskPort(HubFeed& feed) : m_feed(feed) {}

    // Whole blocks of `samples` from the last call on; the rest waits.
    void Send(const std::vector<uint16_t>& samples) {
        std::vector<uint8_t> bytes;
        for (; m_sent + kBlockSamples <= samples.size(); m_sent += kBlockSamples)
            siggen::AppendBlockBytes(m_counter++, samples.data() + m_sent, kBlockSamples, bytes);
        m_feed.askReader.Consume(bytes.data(), bytes.size());
        m_feed.askReader.Collector().Process();
    }
    // The device drops `blocks`; the stream's samples go on after them.
    void Drop(uint32_t blocks, std::vector<uint16_t>& samples) {
        m_counter += blocks;
        m_feed.askGen.AppendIdle(blocks * kBlockSamples, siggen::AskPacket().idleLevel, 0.0, samples);
        m_sent += blocks * kBlockSamples;
    }

private:
    HubFeed& m_feed;
    uint32_t m_counter = 0;
    size_t m_sent = 0;
};

size_t Count(const std::vector<std::shared_ptr<MsgInfo>>& events, uint32_t type) {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [type](const auto& e) { return e->type == type; }));
}

}  // namespace

// A Received Power packet at 0.5 s and Control Errors every 250 ms up to
// `lastBeforeMs`; then the device drops `dropBlocks` (10 ms each) from
// `dropAtMs`; after the gap the receiver speaks on every 250 ms for two
// seconds, or stays silent for five. The loops run after every piece the
// reader takes (in time), or once the reader has taken it all (after a
// stall: the gap is known before the packets ahead of it are noted).
TEST(SilenceAcrossGap, TheSilenceIsJudgedFromTheGapsEnd) {
    const struct {
        const char* name;
        int64_t lastBeforeMs;
        int64_t dropAtMs;
        uint32_t dropBlocks;
        bool speaksAfter;
        // When the time-out is due, counted from the gap's end (ms), or
        // from the last packet before it; none when absent.
        std::optional<int64_t> timeoutAfterGapMs;
        std::optional<int64_t> timeoutAfterLastMs;
    } cases[] = {
        {"an 11 s gap, packets after it", 1250, 1500, 1100, true, std::nullopt, std::nullopt},
        {"a minute's gap, packets after it", 1250, 1500, 6000, true, std::nullopt, std::nullopt},
        {"a gap 3.3 s into the silence", 500, 3800, 1100, true, std::nullopt, std::nullopt},
        {"silent after the gap", 1250, 1500, 1100, false, kCepTimeoutMs, std::nullopt},
        {"a gap after the time-out was due", 500, 4300, 1100, true, std::nullopt, kCepTimeoutMs},
    };
    for (const auto& c : cases) {
        for (const bool afterStall : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (afterStall ? ", decoded after the stall" : ", decoded in time"));
            // The reader's wall clock: the stall lasted as long as the gap.
            uint32_t wallMs = 0;
            HubFeed feed([&wallMs] { return wallMs; });
            std::optional<SignalGap> told;
            feed.askReader.SetGapListener([&](const SignalGap& gap) {
                feed.flow.NoteGap(gap);
                told = gap;
            });
            AskPort port(feed);
            CThreadFSK idle;
            std::atomic<bool> askBusy{false};
            size_t timeouts = 0;
            const auto loops = [&] {
                while (auto burst = feed.askReader.Collector().Pop())
                    timeouts += RunAskBurst(feed.hub, feed.flow, burst).cepTimeout ? 1 : 0;
                const int64_t nowMs = AskStreamNowMs(feed.askReader.Collector(), askBusy);
                timeouts += RunFskPass(feed.hub, idle, feed.flow, nowMs).cepTimeout ? 1 : 0;
            };
            const auto send = [&](const std::vector<uint16_t>& samples) {
                port.Send(samples);
                if (!afterStall) loops();
            };

            std::vector<uint16_t> ask;
            feed.AppendAskPacket({0x04, 0x40}, 500, ask);
            for (int64_t ms = 750; ms <= c.lastBeforeMs; ms += 250) feed.AppendAskPacket({0x03, 0x00}, ms, ask);
            feed.askGen.AppendIdle(size_t(c.dropAtMs) * HubFeed::kAskSamplesPerMs - ask.size(),
                                   siggen::AskPacket().idleLevel, 0.0, ask);
            send(ask);
            wallMs = uint32_t(c.dropAtMs) + c.dropBlocks * 10 + 1000;
            port.Drop(c.dropBlocks, ask);
            const int64_t gapEndMs = c.dropAtMs + c.dropBlocks * 10;
            if (c.speaksAfter) {
                for (int64_t ms = gapEndMs + 250; ms <= gapEndMs + 2000; ms += 250)
                    feed.AppendAskPacket({0x03, 0x00}, ms, ask);
            }
            feed.askGen.AppendIdle(size_t(gapEndMs + 5000) * HubFeed::kAskSamplesPerMs - ask.size(),
                                   siggen::AskPacket().idleLevel, 0.0, ask);
            send(ask);
            loops();

            ASSERT_TRUE(told);
            EXPECT_NEAR(double(c.dropAtMs * 1000), double(told->startUs), 10000.0);
            EXPECT_NEAR(double(gapEndMs * 1000), double(told->startUs + told->lengthUs), 10000.0);
            const std::vector<std::shared_ptr<MsgInfo>> events = feed.Take();
            EXPECT_EQ(size_t(c.lastBeforeMs - 500) / 250 + (c.speaksAfter ? 8u : 0u), Count(events, 0x03));
            const bool timedOut = c.timeoutAfterGapMs || c.timeoutAfterLastMs;
            EXPECT_EQ(timedOut ? 1u : 0u, timeouts);
            const auto timeout = std::find_if(events.begin(), events.end(),
                                              [](const auto& e) { return e->type == EventType::CepTimeout; });
            ASSERT_EQ(timedOut ? 1u : 0u, Count(events, EventType::CepTimeout));
            if (!timedOut) {
                // Never reset: the Received Power of the flow's start stands.
                EXPECT_GT(feed.hub.GetReceivedPowerValue(), 0.0);
                continue;
            }
            const int64_t dueMs = c.timeoutAfterGapMs ? (told->startUs + told->lengthUs) / 1000 + *c.timeoutAfterGapMs
                                                      : c.lastBeforeMs + *c.timeoutAfterLastMs;
            EXPECT_NEAR(double(dueMs * 1000), double((*timeout)->StartUs().value_or(-1)), 20000.0);
        }
    }
}
