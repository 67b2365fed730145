/*
 * Checks the model of how the ASK amplitude range follows the DAC level. It then runs the
 * analyzer's reader, extractor and filter on simulated packets in a closed loop. That loop steps
 * the level from each measured range and must settle the range inside the 2800..3200 window.
 */
#include "CDataFilter.h"
#include "CPulseExtractor.h"
#include "CThread2K.h"
#include "BlockEncoder.h"
#include "DacModel.h"
#include "PulseRun.h"
#include "ScenarioPlayer.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(DacModelTest, RangeFallsAsTheLevelRisesAroundTheWindow) {
    // At 1700 the range is 3600, above the 2800..3200 window; at 1850 it is 3000, inside it.
    EXPECT_EQ(AskRangeForDac(1700), 3600);
    EXPECT_EQ(AskRangeForDac(1850), 3000);
    EXPECT_GT(AskRangeForDac(1500), AskRangeForDac(2400));
    EXPECT_LT(AskRangeForDac(2400), 2800) << "the top of the DAC range can bring the amplitude down";
    EXPECT_GE(AskRangeForDac(100000), 100);
    EXPECT_LE(AskRangeForDac(-100000), 4000);
    // The extremes of a 32-bit level saturate instead of overflowing.
    EXPECT_EQ(AskRangeForDac(2147483647), AskRangeForDac(4095));
    // INT_MIN gives the same 4000 ceiling; SaturatedDacLevel clamps any level into 0..4095.
    EXPECT_EQ(AskRangeForDac(-2147483647 - 1), 4000);
    EXPECT_EQ(SaturatedDacLevel(-1), 0);
    EXPECT_EQ(SaturatedDacLevel(5000), 4095);
}

// The analyzer's DAC step (raise above a range of 3200, lower below 2800,
// 1500..2400), fed with the range its extractor measures on the device's
// packets, settles inside the window.
TEST(DacModelTest, TheAnalyzersDacStepSettlesInsideTheWindow) {
    Scenario s;
    ASSERT_TRUE(Scenario::FromText(R"({"steps": [{"op": "carrier", "ms": 20, "hz": 145000},
                                                 {"op": "ask", "header": 3, "message": [1]},
                                                 {"op": "gap", "ms": 200}]})",
                                   s, nullptr));
    ScenarioPlayer player(s, 4);
    siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::Counter);
    CThread2K reader;
    CDataFilter filter;
    int level = 1700;
    std::vector<int> ranges;
    std::uint64_t ticks = 0;
    // Sixty passes of 250 ms: the level is applied before each pass, so a step taken on one packet
    // shapes the packets of the next pass.
    for (int pass = 0; pass < 60; ++pass) {
        player.SetAskRange(AskRangeForDac(level));
        std::vector<std::uint16_t> ask, fsk;
        // 250 ms at 60000 ticks a millisecond; Take is given the running total, not the length of
        // the pass.
        ticks += 250 * 60000;
        player.Take(ticks, ask, fsk);
        const auto bytes = encoder.Encode(ask, 200);
        reader.Consume(bytes.data(), bytes.size());
        reader.Collector().Process();
        while (auto burst = reader.Collector().Pop()) {
            if (burst->m_runs.size() <= 40 || burst->m_runs.size() >= 500) continue;
            CPulseExtractor extractor;
            const auto runs = extractor.ExtractTrigger(burst);
            extractor.TrimTrigger(burst, filter.Process(runs, burst, 0, true));
            const int a = extractor.Range();
            ranges.push_back(a);
            // From 1700 the ranges start at 3600, so the level climbs in steps of 10 until a range
            // falls inside the window, near 1850, where the model gives 3000.
            if (a > 3200) level += 10;
            if (a < 2800) level -= 10;
            level = std::clamp(level, 1500, 2400);
        }
    }
    ASSERT_GT(ranges.size(), 40u);
    EXPECT_GT(ranges.front(), 3200) << "starts above the window";
    for (std::size_t i = ranges.size() - 10; i < ranges.size(); ++i) {
        EXPECT_GE(ranges[i], 2800);
        EXPECT_LE(ranges[i], 3200);
    }
    EXPECT_GT(level, 1700);
    EXPECT_LT(level, 1900);
}
