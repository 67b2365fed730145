/*
 * Checks the FSK sample generator, whose samples are carrier periods in 60 MHz ticks per 16
 * cycles, by reading its output back with an independent bi-phase reader. The tests cover period
 * rounding, packet and response bits with the modulated period shorter or longer, even parity, and
 * carrier-off samples with the block clock stamp. They also cover drift, seeded noise, and
 * counter-style ticks with a mixed sample at each modulation switch. ElapsedTicks is checked to
 * equal the sum of the emitted samples.
 */
#include "BlockEncoder.h"
#include "FskGenerator.h"
#include "QiBytes.h"
#include "SampleBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

using siggen::FskGenerator;
using siggen::FskShape;

namespace {

// Runs of samples on one side of the threshold, leading carrier excluded.
std::vector<int> ModulationRuns(const std::vector<std::uint16_t>& s, double threshold) {
    std::vector<int> runs;
    // Every run is kept, the leading carrier's too; ReadBits starts from the second run.
    bool side = s.front() > threshold;
    int length = 0;
    for (std::uint16_t v : s) {
        bool now = v > threshold;
        if (now != side) {
            runs.push_back(length);
            length = 0;
            side = now;
        }
        ++length;
    }
    runs.push_back(length);
    return runs;
}

// Independent bi-phase reader over the runs after the leading carrier:
// 16 + 16 is a ONE, 32 a ZERO. When the last bit ends unmodulated its last
// run merges into the trailing carrier, so that is taken off first.
std::vector<bool> ReadBits(std::vector<int> runs) {
    runs.back() -= static_cast<int>(FskGenerator::kTrailSamples);
    // If the last bit ended modulated, the trailing carrier is a run of its own, and nothing is
    // left of it.
    if (runs.back() == 0) runs.pop_back();
    std::vector<bool> bits;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i] == 32) {
            bits.push_back(false);
        } else if (runs[i] == 16 && i + 1 < runs.size() && runs[i + 1] == 16) {
            bits.push_back(true);
            ++i;
        } else {
            ADD_FAILURE() << "run " << i << " of " << runs[i] << " samples fits no bit";
            break;
        }
    }
    return bits;
}

}  // namespace

TEST(FskGeneratorTest, PeriodTicksFollowFrequency) {
    // 16 cycles at 60 MHz, rounded to the nearest tick: 16 / 128 kHz = 125 us = 7500 ticks; 175
    // kHz gives 5485.71, so 5486; 110 kHz gives 8727.27, so 8727.
    EXPECT_EQ(FskGenerator::PeriodTicks(128000), 7500);
    EXPECT_EQ(FskGenerator::PeriodTicks(175000), 5486);
    EXPECT_EQ(FskGenerator::PeriodTicks(110000), 8727);
}

TEST(FskGeneratorTest, PacketsAndResponsesReadBackInBothPolarities) {
    struct Case { std::vector<std::uint8_t> bytes; int pattern; bool shorter; int depth; };
    const Case cases[] = {
        {siggen::QiPacketBytes(0x71, {0x11, 0x00, 0x00, 0xAA, 0x01, 0x02, 0x03}), -1, true, 75},
        {siggen::QiPacketBytes(0x20, {0x35, 0x05}), -1, false, 255},
        {{}, 0xFF, true, 45},
        {{}, 0x00, true, 135},
        {{}, 0x55, false, 75},
        {{}, 0x33, true, 75},
    };
    for (const Case& c : cases) {
        FskShape shape;
        shape.shorterWhenModulated = c.shorter;
        shape.depthTicks = c.depth;
        FskGenerator gen(shape);
        std::vector<std::uint16_t> s;
        gen.AppendCarrierSamples(100, s);
        std::vector<bool> expected;
        if (c.pattern < 0) {
            gen.AppendPacket(c.bytes, s);
            expected = FskGenerator::PacketBits(c.bytes);
        } else {
            gen.AppendResponse(static_cast<std::uint8_t>(c.pattern), s);
            // A response is compared as its eight pattern bits, most significant first, with no
            // framing bits around them.
            for (int i = 7; i >= 0; --i) expected.push_back((c.pattern >> i) & 1);
        }
        // The modulated period is the carrier minus the depth when shorterWhenModulated is set,
        // otherwise the carrier plus it; depth 45, shorter, gives 7455.
        const int modulated = c.shorter ? 7500 - c.depth : 7500 + c.depth;
        for (std::uint16_t v : s) ASSERT_TRUE(v == 7500 || v == modulated) << v;
        for (std::size_t i = s.size() - FskGenerator::kTrailSamples; i < s.size(); ++i)
            ASSERT_EQ(s[i], 7500);
        // The threshold lies halfway between carrier and modulated periods, e.g. 7462.5 for depth
        // 75 with shorter periods.
        EXPECT_EQ(ReadBits(ModulationRuns(s, 7500 + (modulated - 7500) / 2.0)), expected)
            << "pattern " << c.pattern;
        // Each sample is one period in ticks, so the generator's clock equals their sum.
        EXPECT_EQ(gen.ElapsedTicks(), std::accumulate(s.begin(), s.end(), std::uint64_t{0}));
    }
}

TEST(FskGeneratorTest, EvenParityIsTheXorOfTheData) {
    auto bits = FskGenerator::PacketBits({0x07});
    // Eleven bits per byte with parity at index 9, set when the data holds an odd count of ONEs so
    // that the total is even.
    ASSERT_EQ(bits.size(), 11u);
    EXPECT_TRUE(bits[9]) << "three ONEs";
    bits = FskGenerator::PacketBits({0x03});
    EXPECT_FALSE(bits[9]) << "two ONEs";
}

TEST(FskGeneratorTest, CarrierOffIsOneOutOfBandSampleAMillisecond) {
    FskShape shape;
    shape.carrierHz = 175000;
    FskGenerator gen(shape);
    std::vector<std::uint16_t> s;
    gen.AppendCarrier(65, s);  // a Digital Ping
    const std::size_t ping = s.size();
    // One sample per 16-cycle period of 5486 ticks (91.43 us): 65 ms needs 710.9 periods, so 711
    // samples.
    EXPECT_EQ(ping, 711u) << "ceil(65 ms / 91.43 us)";
    gen.AppendCarrierOff(2.5, s);
    // 2.5 ms without carrier is one sample per started millisecond, so 3 samples.
    ASSERT_EQ(s.size(), ping + 3);
    EXPECT_EQ(s.back(), FskGenerator::kNoCarrierTicks);
    // The FSK block stamp after the ping and the gap: 711 x 5486 + 3 x 60000 ticks.
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::MillisecondClock);
    auto blocks = siggen::ParseBlocks(enc.Encode(s, 1000));
    ASSERT_EQ(blocks.size(), 1u);
    // 711 x 5486 + 180000 = 4080546 ticks, which is 68 whole milliseconds.
    EXPECT_EQ(blocks[0].value, (711u * 5486 + 180000) / 60000);
}

TEST(FskGeneratorTest, DriftAndNoiseMoveTheCarrier) {
    FskShape shape;
    shape.driftTicksPerSecond = -100;  // frequency rises slowly
    FskGenerator gen(shape);
    std::vector<std::uint16_t> s;
    gen.AppendCarrier(1000, s);
    EXPECT_EQ(s.front(), 7500);
    EXPECT_NEAR(s.back(), 7400, 1);

    shape = FskShape();
    shape.noiseTicks = 5;
    FskGenerator a(shape, 3), b(shape, 3);
    std::vector<std::uint16_t> sa, sb;
    a.AppendCarrierSamples(500, sa);
    b.AppendCarrierSamples(500, sb);
    EXPECT_EQ(sa, sb);
    const auto [lo, hi] = std::minmax_element(sa.begin(), sa.end());
    EXPECT_LT(*lo, 7490);
    EXPECT_GT(*hi, 7510);
}

TEST(FskGeneratorTest, CounterTicksAverageTheTruePeriodAndTheSwitchSampleIsMixed) {
    // 175 kHz: 5485.714 ticks per 16 cycles.
    FskShape shape;
    shape.carrierHz = 175000;
    shape.counterTicks = true;
    shape.depthTicks = 255;
    FskGenerator gen(shape);
    std::vector<std::uint16_t> s;
    gen.AppendCarrierSamples(700, s);
    // Whole-tick samples alternate between 5485 and 5486 so their sum tracks the exact period: 700
    // samples stay within a tick of 700 x 5485.714 = 3840000.
    for (std::uint16_t v : s) ASSERT_TRUE(v == 5485 || v == 5486) << v;
    const double sum = std::accumulate(s.begin(), s.end(), 0.0);
    EXPECT_NEAR(sum, 700 * 960e6 / 175000, 1.0);
    EXPECT_EQ(gen.ElapsedTicks(), static_cast<std::uint64_t>(sum));

    // Rounded samples: carrier 5486, modulated 5231; the sample at a switch
    // holds `phase` cycles of the old period.
    for (int phase : {0, 8, 12}) {
        FskShape mixed;
        mixed.carrierHz = 175000;
        mixed.depthTicks = 255;
        mixed.cyclePhase = phase;
        FskGenerator g(mixed);
        std::vector<std::uint16_t> m;
        g.AppendCarrierSamples(10, m);
        g.AppendBits({false}, m);  // a ZERO: 32 modulated samples, then carrier
        ASSERT_EQ(m.size(), 10u + 32u + FskGenerator::kTrailSamples);
        const double share = phase / 16.0;
        // The first ZERO sample holds phase/16 of the carrier period and the rest modulated: phase
        // 8 gives 5231 + 127.5 = 5358.5.
        EXPECT_NEAR(m[10], 5231 + 255 * share, 0.5) << "phase " << phase;
        EXPECT_EQ(m[11], 5231);
        // Back at the carrier the mix is reversed: phase 12 gives 5486 - 191.25 = 5294.75.
        EXPECT_NEAR(m[42], 5486 - 255 * share, 0.5) << "phase " << phase;
        EXPECT_EQ(m[43], 5486);
    }
}
