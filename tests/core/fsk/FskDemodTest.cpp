#include "AppParams.h"
#include "CFskDemod.h"
#include "CMeanDeviation.h"
#include "TriggerData.h"
#include "TriggerFskCallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Interval {
    int64_t start;
    int64_t end;
    int64_t base;
};

// Records what the demodulator reports and, like the sample reader, takes
// each finished burst.
class Recorder : public TriggerFskCallback {
public:
    explicit Recorder(CFskDemod& demod) : m_demod(demod) { m_demod.SetCallback(this); }
    void OnNotify() override {}
    void OnCarrierInterval(int64_t s, int64_t e, int64_t b) override
    {
        intervals.push_back({s, e, b});
    }
    void OnPacket(std::shared_ptr<TriggerData> burst) override
    {
        passed.push_back(burst);
        bursts.push_back(m_demod.TakePacket());
    }
    std::vector<Interval> intervals;
    std::vector<std::shared_ptr<TriggerData>> bursts;
    std::vector<std::shared_ptr<TriggerData>> passed;

private:
    CFskDemod& m_demod;
};

// Feeds samples with their end ticks, continuing a running clock.
class Stream {
public:
    explicit Stream(CFskDemod& demod) : m_demod(demod) {}
    void Feed(const std::vector<int32_t>& samples)
    {
        for (int32_t s : samples) {
            m_tick += s;
            m_demod.Feed(s, m_tick);
        }
    }
    void Feed(int32_t value, int count) { Feed(std::vector<int32_t>(count, value)); }
    int64_t Tick() const { return m_tick; }

private:
    CFskDemod& m_demod;
    int64_t m_tick = 0;
};

constexpr int32_t kOff = 60000;  // no carrier: far outside the band

TEST(CMeanDeviation, ReturnsTheMeanOfEachGroupOfFiveOnTheSixthCall)
{
    CMeanDeviation dev;
    dev.SetReference(100);
    for (int x : {90, 110, 100, 120, 80})
        EXPECT_EQ(dev.Add(x), -1);
    EXPECT_EQ(dev.Add(9999), 12);  // 60 / 5; the sixth value is not counted
    EXPECT_EQ(dev.Add(100), -1);   // a new group
}

TEST(CFskDemod, DespikeReplacesJumpsByTheRunningMean)
{
    struct Case {
        std::vector<int32_t> in, out;
        size_t replaced;
    } cases[] = {
        // 5170 = 15,510 / 3; the reference stays 5010 for the next sample.
        {{5000, 5010, 5500, 5005}, {5000, 5010, 5170, 5005}, 1},
        {{5000, 5200, 5401}, {5000, 5200, 5200}, 1},  // 200 is no spike, 201 is
        {{5000, 5300, 5300}, {5000, 5150, 5200}, 2},  // a step of 300 flattened
        {{7000}, {7000}, 0},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> out;
        EXPECT_EQ(CFskDemod::Despike(c.in, out), c.replaced);
        EXPECT_EQ(out, c.out);
    }
}

TEST(CFskDemod, DespikeThresholdIsGiven)
{
    const std::vector<int32_t> step = {7500, 7500, 7245, 7245};
    struct Case {
        int64_t threshold;
        std::vector<int32_t> out;
    } cases[] = {
        {200, {7500, 7500, 7415, 7372}},  // a step of 255 flattened
        {382, {7500, 7500, 7245, 7245}},  // the threshold of a learnt depth of 255
    };
    for (const Case& c : cases) {
        std::vector<int32_t> out;
        CFskDemod::Despike(step, out, c.threshold);
        EXPECT_EQ(out, c.out) << c.threshold;
    }
}

TEST(CFskDemod, LineFitAndDeviationOfAWindow)
{
    std::vector<int32_t> ramp;
    for (int i = 0; i < 64; ++i)
        ramp.push_back(5000 + 2 * i);
    EXPECT_DOUBLE_EQ(CFskDemod::FitLine(ramp), 5000.0);
    EXPECT_DOUBLE_EQ(CFskDemod::FitLine(std::vector<int32_t>(64, 5486)), 5486.0);
    EXPECT_DOUBLE_EQ(CFskDemod::StdDev(std::vector<int32_t>(64, 5486)), 0.0);
}

// Alternating mean +/- a: the truncated standard deviation is a * sqrt(64/63).
std::vector<int32_t> Alternating(int32_t mean, int32_t a)
{
    std::vector<int32_t> w;
    for (int i = 0; i < 64; ++i)
        w.push_back(i % 2 ? mean - a : mean + a);
    return w;
}

TEST(CFskDemod, CarrierWindowNeedsDeviationBelow300AndPeriodStrictlyInsideTheBand)
{
    // Default band: 110 kHz .. 400 kHz, periods 2400 .. 8727 (exclusive).
    struct Case {
        const char* name;
        std::vector<int32_t> window;
        bool carrier;
    } cases[] = {
        {"deviation 299", Alternating(5486, 297), true},
        {"deviation 300", Alternating(5486, 298), false},
        {"minimum period", std::vector<int32_t>(64, 2400), false},
        {"above minimum", std::vector<int32_t>(64, 2401), true},
        {"maximum period", std::vector<int32_t>(64, 8727), false},
        {"below maximum", std::vector<int32_t>(64, 8726), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(static_cast<int>(CFskDemod::StdDev(Alternating(5486, 297))), 299);
        ASSERT_EQ(static_cast<int>(CFskDemod::StdDev(Alternating(5486, 298))), 300);
        CFskDemod demod(110000, 400000);
        Recorder rec(demod);
        Stream stream(demod);
        stream.Feed(c.window);
        stream.Feed(kOff, 64);  // ends a tracked carrier
        EXPECT_EQ(rec.intervals.size(), c.carrier ? 1u : 0u);
    }
}

TEST(CFskDemod, BandLimitsOfZeroOrLessFallBackToTheDefaults)
{
    CFskDemod demod(0, -5);
    EXPECT_EQ(demod.MaximumPeriod(), 8727);
    EXPECT_EQ(demod.MinimumPeriod(), 2400);
    CFskDemod narrow(120000, 200000);
    EXPECT_EQ(narrow.MaximumPeriod(), 8000);
    EXPECT_EQ(narrow.MinimumPeriod(), 4800);

    // The settings' band, taken once at construction, and only as a whole:
    // a maximum of 0 gives the default band.
    AppParams* params = AppParams::Instance();
    const int oldMin = params->m_min_freq;
    const int oldMax = params->m_max_freq;
    params->m_min_freq = 120000;
    params->m_max_freq = 0;
    CFskDemod fromSettings;
    params->m_min_freq = oldMin;
    params->m_max_freq = oldMax;
    EXPECT_EQ(fromSettings.MaximumPeriod(), 8727);
    EXPECT_EQ(fromSettings.MinimumPeriod(), 2400);
}

TEST(CFskDemod, CarrierIntervalSpansTheSteadySamplesExactly)
{
    CFskDemod demod(110000, 400000);
    Recorder rec(demod);
    Stream stream(demod);
    stream.Feed(kOff, 10);
    const int64_t start = stream.Tick();
    stream.Feed(5486, 700);  // not a multiple of the window
    const int64_t end = stream.Tick();
    stream.Feed(kOff, 200);
    ASSERT_EQ(rec.intervals.size(), 1u);
    EXPECT_EQ(rec.intervals[0].start, start);
    EXPECT_EQ(rec.intervals[0].end, end);
    EXPECT_EQ(rec.intervals[0].base, 5486);
    EXPECT_EQ(demod.CarrierHz(), 174990);  // kept after the carrier ended
    demod.Reset();
    EXPECT_EQ(demod.CarrierHz(), 0);
}

TEST(CFskDemod, FrequencyStepOf5000HzDropsTheCarrierSilently)
{
    // 5463 -> 175,727 Hz and 5623 -> 170,727 Hz: a step of exactly 5000 Hz;
    // 5413 -> 177,350 Hz and 5570 -> 172,351 Hz: 4999 Hz.
    struct Case {
        int32_t from, to;
        int64_t reportedBase;
    } cases[] = {
        {5463, 5623, 5623},  // dropped: the interval reported is the new carrier's
        {5413, 5570, 5413},  // kept: one interval from the first carrier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        CFskDemod demod(110000, 400000);
        Recorder rec(demod);
        Stream stream(demod);
        stream.Feed(c.from, 128);
        stream.Feed(c.to, 192);
        stream.Feed(kOff, 64);
        ASSERT_EQ(rec.intervals.size(), 1u);
        EXPECT_EQ(rec.intervals[0].base, c.reportedBase);
    }
}

TEST(CFskDemod, LevelsCloserThan21TicksAreSpreadTo30)
{
    struct Case {
        int32_t upper;
        int64_t high, low;
    } cases[] = {{5020, 5020, 4990}, {5021, 5021, 5000}};
    for (const Case& c : cases) {
        CFskDemod demod(110000, 400000);
        Stream stream(demod);
        stream.Feed(5000, 32);
        stream.Feed(c.upper, 32);  // the first carrier window is processed
        EXPECT_EQ(demod.HighLevel(), c.high);
        EXPECT_EQ(demod.LowLevel(), c.low);
    }
}

// Slices 60 samples at the high level, then `x` until the sixth call of the
// deviation groups decides.
int SliceUntilDecision(CFskDemod& demod, int32_t high, int32_t x, int64_t* tick)
{
    int result = 0;
    for (int i = 0; i < 60; ++i)
        result |= demod.Slice(high, *tick += high);
    for (int i = 0; i < 6; ++i)
        result |= demod.Slice(x, *tick += x);
    return result;
}

TEST(CFskDemod, SliceDoesNothingWhileALevelIsZero)
{
    CFskDemod demod(110000, 400000);
    Recorder rec(demod);
    int64_t tick = 0;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(demod.Slice(i % 2 ? 5000 : 5100, tick += 5000), 0);
    demod.SetLevels(5100, 0);
    EXPECT_EQ(SliceUntilDecision(demod, 5100, 5000, &tick), 0);
    EXPECT_FALSE(demod.TakePacket());
}

TEST(CFskDemod, BurstBeginsOnlyWhenNearerTheLowLevelByMoreThan5)
{
    // Levels 5101 / 5000: a sample of 5048 is 53 from high and 48 from low
    // (48 < 53 - 5 fails); 5047 is 54 and 47 (47 < 49 holds).
    struct Case {
        int32_t x;
        bool begins;
    } cases[] = {{5048, false}, {5047, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        CFskDemod demod(110000, 400000);
        demod.SetLevels(5101, 5000);
        int64_t tick = 0;
        EXPECT_EQ(SliceUntilDecision(demod, 5101, c.x, &tick) == 1, c.begins);
        std::shared_ptr<TriggerData> burst = demod.TakePacket();
        ASSERT_EQ(static_cast<bool>(burst), c.begins);
        if (!burst)
            continue;
        // The last 50 samples sliced, the triggering one among them, and the
        // triggering sample once more.
        ASSERT_EQ(burst->m_samples.size(), 51u);
        EXPECT_EQ(burst->m_samples[0], 5101);
        EXPECT_EQ(burst->m_samples[43], 5101);
        for (size_t i = 44; i < 51; ++i)
            EXPECT_EQ(burst->m_samples[i], c.x);
    }
}

TEST(CFskDemod, PolarityLearntFromTheReceiverComesBeforeTheAssumedOne)
{
    struct Case {
        int learnt;
        bool assumed;
        int polarity;
    } cases[] = {
        {-1, true, 0}, {-1, false, 0}, {1, false, 1}, {2, false, 1}, {0, true, 1}, {0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.learnt) + (c.assumed ? " assumed 1" : " assumed 0"));
        EXPECT_EQ(CFskDemod::PolarityOf(c.learnt, c.assumed), c.polarity);
    }
}

TEST(CFskDemod, FinishedBurstCarriesTimesLevelsAndPolarity)
{
    struct Case {
        int set;
        int64_t polarity;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        CFskDemod demod(110000, 400000);
        demod.SetPolarity(c.set);
        Recorder rec(demod);
        demod.SetLevels(5100, 5000);
        int64_t tick = 600000;
        ASSERT_EQ(SliceUntilDecision(demod, 5100, 5000, &tick), 1);
        // More than 50 samples after the last low decision, on a sixth call.
        int ended = 0;
        int calls = 0;
        while (!ended && calls < 100) {
            ended = demod.Slice(5100, tick += 5100) == 2;
            ++calls;
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(calls, 54);
        ASSERT_EQ(rec.bursts.size(), 1u);
        ASSERT_TRUE(rec.bursts[0]);
        EXPECT_EQ(rec.bursts[0], rec.passed[0]);
        const TriggerData& burst = *rec.bursts[0];
        // The times are the six low samples' (the modulation), not those of
        // the high samples the burst keeps before and after them.
        const int64_t modulationStart = 600000 + 60 * 5100;
        EXPECT_EQ(burst.m_start_us, modulationStart / 60);
        EXPECT_EQ(burst.m_end_us, (modulationStart + 6 * 5000) / 60);
        EXPECT_GT(burst.m_samples.size(), 60u);
        EXPECT_EQ(burst.m_high_period, 5100);
        EXPECT_EQ(burst.m_low_period, 5000);
        EXPECT_EQ(burst.m_polarity, c.polarity);
        EXPECT_FALSE(demod.TakePacket());
    }
}

// A steady window, then one modulated by 75 ticks: a burst is being built.
void StartBurst(Stream& stream)
{
    stream.Feed(5486, 128);
    std::vector<int32_t> modulated;
    for (int i = 0; i < 64; ++i)
        modulated.push_back((i / 16) % 2 ? 5411 : 5486);
    stream.Feed(modulated);
}

TEST(CFskDemod, CarrierEndAndResetDropTheBurstUnderConstruction)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        CFskDemod demod(110000, 400000);
        Recorder rec(demod);
        Stream stream(demod);
        StartBurst(stream);
        ASSERT_TRUE(demod.BuildingBurst());
        if (reset)
            demod.Reset();
        else
            stream.Feed(kOff, 64);
        EXPECT_EQ(rec.intervals.size(), reset ? 0u : 1u);
        EXPECT_TRUE(rec.bursts.empty());
        EXPECT_FALSE(demod.TakePacket());
    }
}

TEST(CFskDemod, FrequencyStepDropsTheBurstUnderConstruction)
{
    CFskDemod demod(110000, 400000);
    Recorder rec(demod);
    Stream stream(demod);
    StartBurst(stream);
    ASSERT_TRUE(demod.BuildingBurst());
    stream.Feed(5800, 128);  // 165,517 Hz: a different carrier
    EXPECT_FALSE(demod.TakePacket());
    EXPECT_TRUE(rec.bursts.empty());
}

}  // namespace

namespace {

TEST(CFskDemod, EndlessModulationNeverGrowsABurstBeyondAnyPacket)
{
    // Garbage: a carrier modulated without pause for 200,000 samples.
    CFskDemod demod(110000, 400000);
    Recorder rec(demod);
    Stream stream(demod);
    stream.Feed(5486, 128);
    std::vector<int32_t> modulated;
    for (int i = 0; i < 200000; ++i)
        modulated.push_back((i / 16) % 2 ? 5411 : 5486);
    stream.Feed(modulated);
    EXPECT_TRUE(rec.bursts.empty());
    ASSERT_TRUE(demod.BuildingBurst());
    std::shared_ptr<TriggerData> burst = demod.TakePacket();
    ASSERT_TRUE(burst);
    EXPECT_LE(burst->m_samples.size(), 65536u);
}

}  // namespace

namespace {

// Modulated by `depth` ticks below the carrier, in runs of `run` samples
// starting with a modulated one.
std::vector<int32_t> Modulated(int32_t carrier, int32_t depth, int run, int count = 64)
{
    std::vector<int32_t> w;
    for (int i = 0; i < count; ++i)
        w.push_back((i / run) % 2 ? carrier : carrier - depth);
    return w;
}

TEST(CFskDemod, DepthLearntFromAWindowsTwoLevelsRaisesTheSpikeThreshold)
{
    CFskDemod demod(110000, 400000);
    Recorder rec(demod);
    Stream stream(demod);
    EXPECT_EQ(demod.LearntDepth(), 0);
    EXPECT_EQ(demod.SpikeThreshold(), 200);
    stream.Feed(7500, 128);
    EXPECT_EQ(demod.LearntDepth(), 0) << "a clean carrier has one level";
    stream.Feed(Modulated(7500, 255, 16));
    EXPECT_EQ(demod.LearntDepth(), 255);
    EXPECT_EQ(demod.SpikeThreshold(), 382);
    ASSERT_TRUE(demod.BuildingBurst());
    // The steps reach the burst whole.
    std::shared_ptr<TriggerData> burst = demod.TakePacket();
    ASSERT_TRUE(burst);
    EXPECT_NE(std::find(burst->m_samples.begin(), burst->m_samples.end(), 7245), burst->m_samples.end());

    // Carrier windows and spikes teach nothing, and a lone spike far beyond
    // the depth is still flattened.
    std::vector<int32_t> spiked(64, 7500);
    spiked[30] = 9500;
    stream.Feed(7500, 128);
    stream.Feed(spiked);
    stream.Feed(7500, 128);
    EXPECT_EQ(demod.LearntDepth(), 255);
    EXPECT_TRUE(rec.intervals.empty());
    for (const std::shared_ptr<TriggerData>& b : rec.bursts) {
        ASSERT_TRUE(b);
        EXPECT_LT(*std::max_element(b->m_samples.begin(), b->m_samples.end()), 7600);
    }

    demod.Reset();
    EXPECT_EQ(demod.LearntDepth(), 0);
}

TEST(CFskDemod, FewModulatedSamplesTeachNoDepth)
{
    for (int modulated : {3, 4}) {
        SCOPED_TRACE(modulated);
        CFskDemod demod(110000, 400000);
        Stream stream(demod);
        stream.Feed(7500, 128);
        std::vector<int32_t> w(64, 7500);
        for (int i = 0; i < modulated; ++i)
            w[static_cast<size_t>(20 + i)] = 7245;
        stream.Feed(w);
        EXPECT_EQ(demod.LearntDepth(), modulated >= 4 ? 255 : 0);
    }
}

// At 360 kHz (2667 ticks) a window of 32 samples modulated by 255 ticks and
// 32 at the carrier fits a period below the band's 2400, but its carrier
// level is still the tracked one.
TEST(CFskDemod, DeepModulationNearTheBandLimitKeepsTheCarrier)
{
    CFskDemod demod(110000, 400000);
    Recorder rec(demod);
    Stream stream(demod);
    stream.Feed(2667, 128);
    const std::vector<int32_t> window = Modulated(2667, 255, 32);
    ASSERT_LT(CFskDemod::FitLine(window), 2400.0);
    stream.Feed(window);
    EXPECT_TRUE(rec.intervals.empty());
    EXPECT_TRUE(demod.BuildingBurst());

    // A steady carrier out of the band away from the tracked one still ends it.
    stream.Feed(2300, 64);
    EXPECT_EQ(rec.intervals.size(), 1u);
    EXPECT_FALSE(demod.BuildingBurst());
}

}  // namespace
