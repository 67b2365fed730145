// The simulator's default charging session (pings at 175 kHz, power
// transfer at a drifting 145 kHz) with the transmitter modulating at the
// shallowest and the deepest depth a receiver can ask for, in both
// polarities, read back through the FSK reader, demodulator and decoder.

#include "DefaultScenario.h"
#include "FskPipeline.h"
#include "ScenarioPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FskSession, EveryTransmitterPacketAndPatternAtBothEndsOfTheDepths)
{
    for (int depth : {45, 255}) {
        for (bool shorter : {true, false}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (shorter ? ", shorter" : ", longer"));
            Scenario scenario = DefaultScenario();
            scenario.fskDepthTicks = depth;
            scenario.fskShorterWhenModulated = shorter;
            std::vector<std::vector<uint8_t>> packets;
            std::vector<uint8_t> patterns;
            for (const ScenarioStep& step : scenario.steps) {
                if (step.kind == ScenarioStep::Kind::Fsk)
                    packets.push_back(step.bytes);
                if (step.kind == ScenarioStep::Kind::Response)
                    patterns.push_back(step.pattern);
            }
            ScenarioPlayer player(scenario, 1);
            std::vector<uint16_t> ask, fsk;
            player.Take(static_cast<uint64_t>(scenario.DurationMs() * 60000), ask, fsk);

            const FskOutcome out = RunFskStream(fsk, 40, 600, shorter ? 0 : 1);
            std::vector<std::vector<uint8_t>> gotPackets;
            std::vector<uint8_t> gotPatterns;
            for (const auto& record : out.records) {
                if (record->m_is_response) {
                    gotPatterns.push_back(record->m_data[0]);
                } else {
                    EXPECT_EQ(record->m_packet_info.Status, "NoError");
                    gotPackets.push_back(RecordBytes(*record));
                }
            }
            EXPECT_EQ(gotPackets, packets);
            EXPECT_EQ(gotPatterns, patterns);
        }
    }
}

}  // namespace
