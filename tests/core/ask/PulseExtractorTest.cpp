#include "AskTestSignals.h"
#include "CEdgeDetector.h"
#include "CPulseExtractor.h"
#include "PulseRun.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

using asktest::Concat;
using asktest::Repeat;
using asktest::Square;

namespace {

std::vector<int64_t> Lengths(const std::vector<PulseRun>& runs) {
    std::vector<int64_t> out;
    for (const auto& r : runs)
        out.push_back(r.m_length);
    return out;
}

}  // namespace

TEST(PulseExtractorTest, FlatSequenceHasNoRunsAndClosesWithTail) {
    struct Case {
        size_t samples;
        bool open;
        size_t tail;
    };
    for (Case c : {Case{150, true, 150}, Case{200, true, 200}, Case{201, false, 200}, Case{5000, false, 200}}) {
        CPulseExtractor x;
        std::vector<PulseRun> runs;
        bool open = false;
        std::vector<int> tail;
        x.Extract(Square({static_cast<int>(c.samples)}, 2000), 0, runs, open, tail);
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(open, c.open) << c.samples;
        EXPECT_EQ(tail.size(), c.tail) << c.samples;
    }
}

// The edge threshold is the range / 80 (burst cutter) or / 60 (packet
// loop), at least 5 (then max span 25).
TEST(PulseExtractorTest, ThresholdFromRange) {
    struct Case {
        int range;
        int cutterStep;
        int loopStep;
    };
    for (Case c : {Case{0, 5, 5}, Case{299, 5, 5}, Case{399, 5, 6}, Case{400, 5, 6}, Case{480, 6, 8}, Case{3000, 37, 50}}) {
        const std::vector<int> s = Square(Concat({{300}, Repeat(40, 10), {300}}), 1000 + c.range, 1000);
        CPulseExtractor cutter;
        std::vector<PulseRun> runs;
        bool open;
        std::vector<int> tail;
        cutter.Extract(s, 0, runs, open, tail);
        EXPECT_EQ(cutter.Detector().MinStep(), c.cutterStep) << c.range;
        auto burst = std::make_shared<TriggerData>();
        burst->m_samples = s;
        CPulseExtractor loop;
        loop.ExtractTrigger(burst);
        EXPECT_EQ(loop.Detector().MinStep(), c.loopStep) << c.range;
        EXPECT_EQ(loop.Detector().MaxSpan(), 5 * c.loopStep);
    }
}

// A clean square wave comes back as its run lengths, each run holding its
// samples; positions count from the base.
TEST(PulseExtractorTest, SquareWaveRuns) {
    const std::vector<int> lengths = Concat({{150}, Repeat(10, 6), {20, 20, 10, 10}, {600}});
    CPulseExtractor x;
    std::vector<PulseRun> runs;
    bool open;
    std::vector<int> tail;
    x.Extract(Square(lengths), 1000, runs, open, tail);
    ASSERT_EQ(runs.size(), 11u);  // the run after the last edge never closes
    EXPECT_EQ(Lengths(runs), (std::vector<int64_t>{150, 10, 10, 10, 10, 10, 10, 20, 20, 10, 10}));
    int64_t edge = 1000;
    for (const auto& r : runs) {
        edge += r.m_length;
        EXPECT_EQ(r.m_position, edge);
        EXPECT_EQ(r.m_samples.size(), static_cast<size_t>(r.m_length));
    }
    EXPECT_EQ(runs[0].m_level, 0);  // closed by the fall from 3500
    EXPECT_EQ(runs[1].m_level, 1);
    EXPECT_FALSE(open);
    EXPECT_EQ(tail.size(), 200u);
}

// A lone step is decided once the other tracker has also seen its change,
// or once more than 200 samples have passed since the tracker started (on a
// clean idle level that is the second sample).
TEST(PulseExtractorTest, LoneEdgeWaitsTwoHundredSamples) {
    struct Case {
        int before, after;
        size_t runs;
    };
    for (Case c : {Case{100, 102, 0}, Case{100, 103, 1}, Case{150, 52, 0}, Case{150, 53, 1}, Case{40, 163, 1}}) {
        CPulseExtractor x;
        std::vector<PulseRun> runs;
        bool open;
        std::vector<int> tail;
        x.Extract(Square({c.before, c.after}, 3500, 500, false), 0, runs, open, tail);
        EXPECT_EQ(runs.size(), c.runs) << c.before << "+" << c.after;
    }
}

TEST(PulseExtractorTest, ExtractTriggerSmoothsAgainAndClosesPendingEdge) {
    auto burst = std::make_shared<TriggerData>();
    burst->m_samples = Square(Concat({{40}, Repeat(10, 20), {40}}));
    burst->m_start_us = 5000;
    const auto original = burst->m_samples;
    CPulseExtractor x;
    const auto runs = x.ExtractTrigger(burst);
    EXPECT_EQ(burst->m_raw_samples, original);
    ASSERT_EQ(burst->m_samples.size(), original.size());
    EXPECT_NE(burst->m_samples, original);
    // 21 edges: 20 decided in the stream, the last one closes a run without
    // samples at the end.
    ASSERT_EQ(runs.size(), 21u);
    EXPECT_TRUE(runs.back().m_samples.empty());
    EXPECT_NEAR(static_cast<double>(runs.back().m_length), 10, 1);
    EXPECT_EQ(runs.front().m_position, 5000 + 40);
}

TEST(PulseExtractorTest, TrimTrigger) {
    struct Case {
        size_t raw;
        int bytes;
        size_t size;
        int range;
    };
    // Raw samples 1000..1000+n-1. Padding zeros are no envelope: they don't
    // count in the range (a packet shorter than its byte count's target,
    // e.g. one with a short preamble, would show the DAC control a swing
    // down to 0).
    for (Case c : {Case{1000, 0, 220, 219}, Case{1000, 3, 880, 879}, Case{500, 3, 880, 499}, Case{879, 3, 880, 878},
                   Case{1000, -1, 220, 219}}) {
        auto burst = std::make_shared<TriggerData>();
        burst->m_samples = {1, 2, 3};
        for (size_t i = 0; i < c.raw; ++i)
            burst->m_raw_samples.push_back(1000 + static_cast<int>(i));
        CPulseExtractor x;
        x.TrimTrigger(burst, c.bytes);
        EXPECT_EQ(burst->m_raw_samples.size(), c.size) << c.bytes;
        EXPECT_EQ(burst->m_raw_samples.back(), c.raw >= c.size ? 1000 + static_cast<int>(c.size) - 1 : 0);
        EXPECT_EQ(x.Range(), c.range) << c.raw << " " << c.bytes;
    }
    CPulseExtractor x;
    x.TrimTrigger(nullptr, 3);
    auto empty = std::make_shared<TriggerData>();
    x.TrimTrigger(empty, 3);
    EXPECT_TRUE(empty->m_raw_samples.empty());
}

TEST(PulseExtractorTest, NoBurstOrNoSamplesGiveNoRuns) {
    CPulseExtractor x;
    EXPECT_TRUE(x.ExtractTrigger(nullptr).empty());
    EXPECT_TRUE(x.ExtractTrigger(std::make_shared<TriggerData>()).empty());
}
