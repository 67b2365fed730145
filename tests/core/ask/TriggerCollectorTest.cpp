#include "AskGenerator.h"
#include "AskTestSignals.h"
#include "CTriggerCollector.h"
#include "QiBytes.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

#include <string>

using asktest::Concat;
using asktest::Repeat;
using asktest::Square;

namespace {

// Pushes samples with stream indexes continuing from `next`, in passes of
// `pass` samples, cutting after each.
void Feed(CTriggerCollector& c, const std::vector<int>& s, int64_t& next, size_t pass) {
    for (size_t at = 0; at < s.size(); at += pass) {
        const size_t n = std::min(pass, s.size() - at);
        next += static_cast<int64_t>(n);
        c.Push(s.data() + at, n, next - 1);
        c.Process();
    }
}

std::vector<std::shared_ptr<TriggerData>> PopAll(CTriggerCollector& c) {
    std::vector<std::shared_ptr<TriggerData>> out;
    while (auto b = c.Pop())
        out.push_back(b);
    return out;
}

}  // namespace

// Groups close after a run longer than 30 samples; only groups of 45 runs
// or more become bursts.
TEST(TriggerCollectorTest, GroupsAndBurstSizes) {
    struct Case {
        const char* name;
        std::vector<int> runs;
        std::vector<size_t> burstRuns;
    };
    // Each wave starts with two 40-sample runs, so that the extra edge the
    // finder reports at the first step after a long idle stretch lies in a
    // group of its own.
    const std::vector<int> lead{300, 40, 40};
    const std::vector<Case> cases = {
        {"45 runs", Concat({lead, Repeat(10, 45), {600}}), {45}},
        {"44 runs", Concat({lead, Repeat(10, 44), {600}}), {}},
        {"a 30-sample run stays inside", Concat({lead, Repeat(10, 50), {30}, Repeat(10, 50), {600}}), {101}},
        {"a 31-sample run closes", Concat({lead, Repeat(10, 50), {31}, Repeat(10, 50), {600}}), {51, 50}},
    };
    for (const Case& c : cases) {
        for (size_t pass : {200, 450, 100000}) {
            CTriggerCollector col;
            int64_t next = 0;
            Feed(col, Square(c.runs), next, pass);
            const auto bursts = PopAll(col);
            std::vector<size_t> sizes;
            for (const auto& b : bursts)
                sizes.push_back(b->m_runs.size());
            EXPECT_EQ(sizes, c.burstRuns) << c.name << ", passes of " << pass;
        }
    }
}

TEST(TriggerCollectorTest, BurstRecordFields) {
    CTriggerCollector col;
    int64_t next = 0;
    Feed(col, std::vector<int>(1001, 3500), next, 100000);  // stream indexes 0..1000
    const auto wave = Square(Concat({{300, 40, 40}, Repeat(10, 50), {600}}));
    Feed(col, wave, next, 100000);
    const auto bursts = PopAll(col);
    ASSERT_EQ(bursts.size(), 1u);
    const TriggerData& b = *bursts[0];
    EXPECT_EQ(b.m_start_us % 25, 0);
    EXPECT_EQ(b.m_end_us % 25, 0);
    // The edge at wave index k has stream index 1001 + k, its position is
    // one less (counted from the sample before the pending ones).
    EXPECT_EQ(b.m_runs.size(), 50u);
    EXPECT_EQ(b.m_start_us, 25 * (1001 + 380 - 1));
    EXPECT_EQ(b.m_end_us, 25 * (1001 + 380 + 500 - 1));
    EXPECT_EQ(b.m_samples.size(), 500u);
    EXPECT_NEAR(static_cast<double>(b.m_range), 3000, 5);
    size_t held = 0;
    for (const auto& r : b.m_runs)
        held += r.m_samples.size();
    EXPECT_EQ(held, b.m_samples.size());
}

TEST(TriggerCollectorTest, ProcessWaitsForTwoHundredSamples) {
    const auto s = Square({40, 40, 20, 100});
    CTriggerCollector col;
    col.Push(s.data(), 199, 198);
    col.Process();
    EXPECT_EQ(col.PendingCount(), 199u);
    EXPECT_EQ(col.HeldCount(), 0u);
    // The 200th sample lets the pass take them all; the cut holds what it
    // has not decided yet (here: all of them, still within its look-ahead).
    col.Push(s[199], 199);
    col.Process();
    EXPECT_EQ(col.PendingCount(), 0u);
    EXPECT_EQ(col.HeldCount(), 200u);
}

TEST(TriggerCollectorTest, PushOneByOneEqualsBlock) {
    const auto s = Square(Concat({{300, 40, 40}, Repeat(10, 60), {600}}));
    CTriggerCollector a, b;
    for (size_t i = 0; i < s.size(); ++i)
        a.Push(s[i], static_cast<int64_t>(i));
    b.Push(s.data(), s.size(), static_cast<int64_t>(s.size()) - 1);
    a.Process();
    b.Process();
    auto x = PopAll(a), y = PopAll(b);
    ASSERT_EQ(x.size(), 1u);
    ASSERT_EQ(y.size(), 1u);
    EXPECT_EQ(x[0]->m_samples, y[0]->m_samples);
    EXPECT_EQ(x[0]->m_start_us, y[0]->m_start_us);
}

TEST(TriggerCollectorTest, ClearEmptiesEverything) {
    CTriggerCollector col;
    int64_t next = 0;
    Feed(col, Square(Concat({{300, 40, 40}, Repeat(10, 60), {600}})), next, 100000);
    col.Push(1, next);
    ASSERT_EQ(col.QueuedCount(), 1u);
    col.Clear();
    EXPECT_EQ(col.QueuedCount(), 0u);
    EXPECT_EQ(col.PendingCount(), 0u);
    EXPECT_EQ(col.Pop(), nullptr);
}

// An open burst is held between passes up to 16,000 samples (well above the
// longest packet), plus the look-ahead and a read too short to cut; what the
// cutter holds never grows with the stream, and a burst is held whole.
TEST(TriggerCollectorTest, OpenBurstCarryIsBounded) {
    struct Case {
        int runs;
        size_t maxCarry;
    };
    for (Case c : {Case{300, 3400}, Case{2500, 16500}}) {
        CTriggerCollector col;
        int64_t next = 0;
        const auto wave = Square(Concat({{300, 40, 40}, Repeat(10, c.runs)}));
        size_t maxPending = 0;
        for (size_t at = 0; at < wave.size(); at += 450) {
            const size_t n = std::min<size_t>(450, wave.size() - at);
            next += static_cast<int64_t>(n);
            col.Push(wave.data() + at, n, next - 1);
            col.Process();
            maxPending = std::max(maxPending, col.PendingCount() + col.HeldCount());
        }
        EXPECT_LE(maxPending, c.maxCarry) << c.runs;
        EXPECT_GE(maxPending + 10, std::min(c.runs * 10u, 16000u)) << c.runs;
        EXPECT_EQ(col.QueuedCount(), 0u);
        Feed(col, Square({600}, 500), next, 450);
        const auto bursts = PopAll(col);
        ASSERT_EQ(bursts.size(), 1u);
        // A burst within the bound arrives whole.
        if (c.runs * 10 < 16000)
            EXPECT_EQ(bursts[0]->m_runs.size(), static_cast<size_t>(c.runs));
        else
            EXPECT_GT(bursts[0]->m_runs.size(), 1500u);
    }
}

namespace {

// What identifies a burst: times, samples and runs.
std::string Describe(const TriggerData& b) {
    std::string s = std::to_string(b.m_start_us) + ".." + std::to_string(b.m_end_us) + " range " +
                    std::to_string(b.m_range) + " samples " + std::to_string(b.m_samples.size()) + " runs";
    for (const auto& r : b.m_runs)
        s += " " + std::to_string(r.m_length) + "@" + std::to_string(r.m_position) + "/" +
             std::to_string(r.m_level) + ":" + std::to_string(r.m_samples.size());
    return s;
}

// A generated receiver stream: packets of several lengths with idle between
// them, noise and a slow edge.
std::vector<int> GeneratedStream(double noise, uint32_t seed) {
    siggen::AskGenerator gen(seed);
    std::vector<uint16_t> s;
    gen.AppendIdle(700, 40, noise, s);  // no carrier, then the carrier up
    const std::vector<std::vector<uint8_t>> packets = {
        siggen::QiPacketBytes(0x01, {0xB0}), siggen::QiPacketBytes(0x71, {0x12, 0x00, 0x2A, 0x81, 0x23, 0x45, 0x67}),
        siggen::QiPacketBytes(0x03, {0x05}), siggen::QiPacketBytes(0x81, {1, 2, 3, 4, 5, 6, 7, 8})};
    for (size_t i = 0; i < packets.size(); ++i) {
        siggen::AskPacket p;
        p.bytes = packets[i];
        p.noise = noise;
        p.lowPassUs = 20;
        p.modulatedShare = 0.45;
        p.leadSamples = 100 + 37 * i;
        p.trailSamples = 150 + 211 * i;  // some gaps shorter than the quiet that closes a burst
        gen.Append(p, s);
    }
    gen.AppendIdle(1500, 3500, noise, s);
    return std::vector<int>(s.begin(), s.end());
}

}  // namespace

// The cut goes over each sample once: the bursts are the same whatever the
// size of the reads, from one sample to the whole stream.
TEST(TriggerCollectorTest, SameBurstsWhateverTheReads) {
    struct Stream {
        const char* name;
        std::vector<int> samples;
    };
    const std::vector<Stream> streams = {
        {"square waves", Square(Concat({{300, 40, 40}, Repeat(10, 50), {31}, Repeat(10, 60), {600}, Repeat(10, 45),
                                        {600}}))},
        {"packets, no noise", GeneratedStream(0, 3)},
        {"packets, noise 12", GeneratedStream(12, 4)},
        {"packets, noise 40", GeneratedStream(40, 5)},
    };
    for (const Stream& s : streams) {
        std::vector<std::string> whole;
        for (size_t pass : {size_t{1000000}, size_t{1}, size_t{7}, size_t{199}, size_t{200}, size_t{256},
                            size_t{450}, size_t{4096}}) {
            CTriggerCollector col;
            int64_t next = 0;
            Feed(col, s.samples, next, pass);
            // Samples left below the 200 a pass waits for are cut by a
            // later pass; push idle to get there.
            Feed(col, std::vector<int>(1000, s.samples.back()), next, 1000);
            std::vector<std::string> got;
            for (const auto& b : PopAll(col))
                got.push_back(Describe(*b));
            if (pass == 1000000) {
                whole = got;
                EXPECT_FALSE(whole.empty()) << s.name;
                continue;
            }
            EXPECT_EQ(got, whole) << s.name << ", reads of " << pass;
        }
    }
}
