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
#include <cstdio>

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

// The ASK path as the program runs it: the sample reader cuts bursts, the
// packet loop's gates and steps hand them to the decoder.
std::vector<Bytes> DecodeAsk(const Bytes& portBytes, std::size_t read) {
    CThread2K askReader;
    CDataFilter askFilter;
    FeedInReads(askReader, portBytes, read, [&] {
        askReader.Collector().Process();
        while (std::shared_ptr<TriggerData> burst = askReader.Collector().Pop()) {
            if (burst->m_runs.size() <= 40 || burst->m_runs.size() >= 500) continue;
            CPulseExtractor extractor;
            const std::vector<PulseRun> runs = extractor.ExtractTrigger(burst);
            extractor.TrimTrigger(burst, askFilter.Process(runs, burst, 0, true));
        }
    });
    std::vector<Bytes> decoded;
    std::shared_ptr<CMsgData> record;
    while (askFilter.Pop(record)) {
        EXPECT_EQ(record->m_packet_info.Status, "NoError");
        decoded.push_back(RecordBytes(*record));
    }
    return decoded;
}

// The FSK path: the demodulator cuts bursts and reports pings; the packet
// loop slices bursts for the decoder.
struct FskDecoded {
    std::vector<Bytes> packets;
    std::vector<std::uint8_t> patterns;
    std::vector<std::shared_ptr<DigitalPingInfo>> pings;
};

FskDecoded DecodeFsk(const Bytes& portBytes, std::size_t read) {
    CThreadFSK fskReader;
    CFskEdgeSlicer slicer;
    CFskFilter fskFilter;
    FskDecoded out;
    FeedInReads(fskReader, portBytes, read, [&] {
        while (std::shared_ptr<TriggerData> burst = fskReader.PopPacket()) {
            if (burst->m_samples.size() <= 100) continue;
            std::vector<PulseRun> transitions;
            slicer.Slice(*burst, transitions, burst->m_high_period, burst->m_low_period);
            if (transitions.size() > 2 && transitions.size() < 500)
                fskFilter.Decode(transitions, burst, static_cast<int>(fskReader.CarrierFrequency()));
        }
        while (std::shared_ptr<DigitalPingInfo> ping = fskReader.PopDigitalPing()) out.pings.push_back(ping);
    });
    std::shared_ptr<CMsgData> record;
    while (fskFilter.Pop(record)) {
        if (record->m_is_response) out.patterns.push_back(record->m_data[0]);
        else out.packets.push_back(RecordBytes(*record));
    }
    return out;
}

// One pass of the default session as the device samples it.
void TakeDefaultSession(std::vector<std::uint16_t>& ask, std::vector<std::uint16_t>& fsk) {
    const Scenario scenario = DefaultScenario();
    ScenarioPlayer player(scenario, 1);
    player.SetAskRange(AskRangeForDac(1700));  // the device's level at power-up
    player.Take(static_cast<std::uint64_t>(scenario.DurationMs() * 60000), ask, fsk);
}

// The port's bytes in the device's blocks of 512 samples; with `garbage`,
// five stray bytes follow the first block and every 64th after it, as the
// simulated device's garbage fault sends them.
Bytes DeviceBlocks(const std::vector<std::uint16_t>& samples, siggen::BlockEncoder::Stamp stamp, bool garbage) {
    siggen::BlockEncoder encoder(stamp);
    Bytes out;
    std::size_t blocks = 0;
    for (std::size_t at = 0; at < samples.size(); at += 512) {
        const std::size_t n = std::min<std::size_t>(512, samples.size() - at);
        encoder.Encode(samples.data() + at, n, n, out);
        if (garbage && blocks++ % 64 == 0) out.insert(out.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x55});
    }
    return out;
}

}  // namespace

TEST(DefaultSessionDecodeTest, EveryPacketOfOnePassDecodes) {
    const Expected expected = FromScenario(DefaultScenario());
    std::vector<std::uint16_t> ask, fsk;
    TakeDefaultSession(ask, fsk);

    EXPECT_EQ(DecodeAsk(siggen::BlockEncoder(siggen::BlockEncoder::Stamp::Counter).Encode(ask, 200), 4000),
              expected.ask);

    const FskDecoded decoded =
        DecodeFsk(siggen::BlockEncoder(siggen::BlockEncoder::Stamp::MillisecondClock).Encode(fsk, 40), 600);
    EXPECT_EQ(decoded.packets, expected.fsk);
    EXPECT_EQ(decoded.patterns, std::vector<std::uint8_t>(static_cast<std::size_t>(expected.responses), 0xFF));
    // The three pings onto an empty pad, half a second apart; the one the
    // receiver answers goes on into power transfer and is no Digital Ping.
    // (The pass's length is an estimate, so the next pass may add a ping.)
    ASSERT_GE(decoded.pings.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(decoded.pings[i]->timing.bitTimesUs, 65000, 1000);
        EXPECT_NEAR(decoded.pings[i]->timing.startTime, 500000 * i, 1000);
    }
}

// Stray bytes between the blocks of either port (a link that adds bytes)
// cost no more than the blocks they touch: the readers find the block format
// again, so the session's packets still decode, for reads of any size.
TEST(DefaultSessionDecodeTest, StrayBytesBetweenBlocksLoseAlmostNothing) {
    std::vector<std::uint16_t> ask, fsk;
    TakeDefaultSession(ask, fsk);
    using Stamp = siggen::BlockEncoder::Stamp;
    const std::vector<Bytes> askClean = DecodeAsk(DeviceBlocks(ask, Stamp::Counter, false), 4000);
    const FskDecoded fskClean = DecodeFsk(DeviceBlocks(fsk, Stamp::MillisecondClock, false), 600);
    ASSERT_FALSE(askClean.empty());
    ASSERT_FALSE(fskClean.packets.empty());
    for (std::size_t read : {std::size_t(401), std::size_t(4000)}) {
        SCOPED_TRACE(read);
        const std::vector<Bytes> askGarbled = DecodeAsk(DeviceBlocks(ask, Stamp::Counter, true), read);
        const FskDecoded fskGarbled = DecodeFsk(DeviceBlocks(fsk, Stamp::MillisecondClock, true), read);
        std::printf("read %zu: ASK %zu of %zu records, FSK %zu of %zu packets, %zu of %zu patterns\n", read,
                    askGarbled.size(), askClean.size(), fskGarbled.packets.size(), fskClean.packets.size(),
                    fskGarbled.patterns.size(), fskClean.patterns.size());
        EXPECT_GE(askGarbled.size() * 100, askClean.size() * 95);
        EXPECT_GE(fskGarbled.packets.size() * 100, fskClean.packets.size() * 95);
        EXPECT_GE(fskGarbled.patterns.size() * 100, fskClean.patterns.size() * 95);
    }
}
