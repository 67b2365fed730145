// The simulator's default charging session, as its ports stream it, read
// back by the analyzer's own readers and decoders.

#include "BlockEncoder.h"
#include "CDataFilter.h"
#include "CFskEdgeSlicer.h"
#include "CFskFilter.h"
#include "CMsgData.h"
#include "CPulseExtractor.h"
#include "CThread2K.h"
#include "CThreadFSK.h"
#include "DacModel.h"
#include "DefaultScenario.h"
#include "DigitalPingInfo.h"
#include "PulseRun.h"
#include "ScenarioPlayer.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RecordBytes(const CMsgData& r) { return Bytes(r.m_data, r.m_data + r.m_data_length); }

// Feeds port bytes in reads of the size a 5 ms reader pass would see.
template <class Reader, class Drain>
void FeedInReads(Reader& reader, const Bytes& bytes, std::size_t read, Drain drain) {
    for (std::size_t at = 0; at < bytes.size(); at += read) {
        reader.Consume(bytes.data() + at, std::min(read, bytes.size() - at));
        drain();
    }
}

struct Expected {
    std::vector<Bytes> ask, fsk;
    int responses = 0;
};

Expected FromScenario(const Scenario& s) {
    Expected e;
    for (const ScenarioStep& step : s.steps) {
        if (step.kind == ScenarioStep::Kind::Ask) e.ask.push_back(step.bytes);
        if (step.kind == ScenarioStep::Kind::Fsk) e.fsk.push_back(step.bytes);
        if (step.kind == ScenarioStep::Kind::Response) ++e.responses;
    }
    return e;
}

}  // namespace

TEST(DefaultSessionDecodeTest, EveryPacketOfOnePassDecodes) {
    const Scenario scenario = DefaultScenario();
    const Expected expected = FromScenario(scenario);
    ScenarioPlayer player(scenario, 1);
    player.SetAskRange(AskRangeForDac(1700));  // the device's level at power-up
    std::vector<std::uint16_t> ask, fsk;
    player.Take(static_cast<std::uint64_t>(scenario.DurationMs() * 60000), ask, fsk);

    // ASK: the sample reader cuts bursts, the packet loop's gates and steps
    // hand them to the decoder.
    siggen::BlockEncoder askBlocks(siggen::BlockEncoder::Stamp::Counter);
    CThread2K askReader;
    CDataFilter askFilter;
    FeedInReads(askReader, askBlocks.Encode(ask, 200), 4000, [&] {
        askReader.Collector().Process();
        while (std::shared_ptr<TriggerData> burst = askReader.Collector().Pop()) {
            if (burst->m_runs.size() <= 40 || burst->m_runs.size() >= 500) continue;
            CPulseExtractor extractor;
            const std::vector<PulseRun> runs = extractor.ExtractTrigger(burst);
            extractor.TrimTrigger(burst, askFilter.Process(runs, burst, 0, true));
        }
    });
    std::vector<Bytes> askDecoded;
    std::shared_ptr<CMsgData> record;
    while (askFilter.Pop(record)) {
        EXPECT_EQ(record->m_packet_info.Status, "NoError");
        askDecoded.push_back(RecordBytes(*record));
    }
    EXPECT_EQ(askDecoded, expected.ask);

    // FSK: the demodulator cuts bursts and reports pings; the packet loop
    // slices bursts for the decoder.
    siggen::BlockEncoder fskBlocks(siggen::BlockEncoder::Stamp::MillisecondClock);
    CThreadFSK fskReader;
    CFskEdgeSlicer slicer;
    CFskFilter fskFilter;
    std::vector<std::shared_ptr<DigitalPingInfo>> pings;
    FeedInReads(fskReader, fskBlocks.Encode(fsk, 40), 600, [&] {
        while (std::shared_ptr<TriggerData> burst = fskReader.PopPacket()) {
            if (burst->m_samples.size() <= 100) continue;
            std::vector<PulseRun> transitions;
            slicer.Slice(*burst, transitions, burst->m_high_period, burst->m_low_period);
            if (transitions.size() > 2 && transitions.size() < 500)
                fskFilter.Decode(transitions, burst, static_cast<int>(fskReader.CarrierFrequency()));
        }
        while (std::shared_ptr<DigitalPingInfo> ping = fskReader.PopDigitalPing()) pings.push_back(ping);
    });
    std::vector<Bytes> fskPackets;
    std::vector<std::uint8_t> patterns;
    while (fskFilter.Pop(record)) {
        if (record->m_is_response) patterns.push_back(record->m_data[0]);
        else fskPackets.push_back(RecordBytes(*record));
    }
    EXPECT_EQ(fskPackets, expected.fsk);
    EXPECT_EQ(patterns, std::vector<std::uint8_t>(static_cast<std::size_t>(expected.responses), 0xFF));
    // The three pings onto an empty pad, half a second apart; the one the
    // receiver answers goes on into power transfer and is no Digital Ping.
    // (The pass's length is an estimate, so the next pass may add a ping.)
    ASSERT_GE(pings.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pings[i]->timing.bitTimesUs, 65000, 1000);
        EXPECT_NEAR(pings[i]->timing.startTime, 500000 * i, 1000);
    }
}
