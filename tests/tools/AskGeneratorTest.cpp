#include "AskGenerator.h"
#include "QiBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using siggen::AskGenerator;
using siggen::AskPacket;

namespace {

// Lengths of the runs between threshold crossings, in samples.
std::vector<int> RunLengths(const std::vector<std::uint16_t>& s, int threshold) {
    std::vector<int> runs;
    bool high = s.front() > threshold;
    int length = 0;
    for (std::uint16_t v : s) {
        bool h = v > threshold;
        if (h != high) {
            runs.push_back(length);
            length = 0;
            high = h;
        }
        ++length;
    }
    runs.push_back(length);
    return runs;
}

// An independent bi-phase reader: a run near half a period is half of a
// ONE, near a full period a ZERO. Skips the leading and trailing idle runs.
std::vector<bool> ReadBits(const std::vector<int>& runs, double period) {
    std::vector<bool> bits;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        if (std::abs(runs[i] - period) < period / 4) {
            bits.push_back(false);
        } else if (i + 2 < runs.size() && std::abs(runs[i] + runs[i + 1] - period) < period / 4) {
            bits.push_back(true);
            ++i;
        } else {
            ADD_FAILURE() << "run " << i << " of length " << runs[i] << " fits no bit";
            break;
        }
    }
    return bits;
}

}  // namespace

TEST(QiBytesTest, MessageLengthFollowsHeaderRanges) {
    struct Case { std::uint8_t header; std::size_t length; };
    for (Case c : {Case{0x00, 1}, Case{0x1F, 1}, Case{0x20, 2}, Case{0x2F, 2}, Case{0x30, 3},
                   Case{0x51, 5}, Case{0x71, 7}, Case{0x7F, 7}, Case{0x80, 8}, Case{0x81, 8},
                   Case{0x88, 9}, Case{0xDF, 19}, Case{0xE0, 20}, Case{0xE3, 20}, Case{0xE4, 21},
                   Case{0xFF, 27}}) {
        EXPECT_EQ(siggen::QiMessageLength(c.header), c.length) << std::hex << int(c.header);
    }
}

TEST(QiBytesTest, PacketBytesPadChecksumAndCorruptOnRequest) {
    auto good = siggen::QiPacketBytes(0x51, {0x12, 0x34});
    ASSERT_EQ(good.size(), 1u + 5 + 1);
    EXPECT_EQ(good[3], 0) << "message padded with zeros";
    EXPECT_EQ(good.back(), 0x51 ^ 0x12 ^ 0x34);
    auto cut = siggen::QiPacketBytes(0x03, {0x05, 0x06});
    EXPECT_EQ(cut, (std::vector<std::uint8_t>{0x03, 0x05, 0x03 ^ 0x05}));
    auto bad = siggen::QiPacketBytes(0x03, {0x05}, true);
    EXPECT_NE(bad.back(), siggen::QiChecksum({0x03, 0x05}));
}

TEST(QiBytesTest, ByteFramingAndParity) {
    std::vector<bool> odd, even;
    siggen::AppendByteBits(0x03, siggen::Parity::Odd, odd);
    siggen::AppendByteBits(0x03, siggen::Parity::Even, even);
    const std::vector<bool> data = {true, true, false, false, false, false, false, false};
    ASSERT_EQ(odd.size(), 11u);
    EXPECT_FALSE(odd[0]);
    EXPECT_EQ(std::vector<bool>(odd.begin() + 1, odd.begin() + 9), data);
    EXPECT_TRUE(odd[9]) << "two ONEs: odd parity adds a ONE";
    EXPECT_FALSE(even[9]) << "two ONEs: the XOR of the data is 0";
    EXPECT_TRUE(odd[10]);
}

TEST(AskGeneratorTest, CleanPacketReadsBackBitForBit) {
    AskPacket p;
    p.bytes = siggen::QiPacketBytes(0x71, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});
    p.preambleBits = 13;
    auto samples = AskGenerator().Generate(p);

    EXPECT_EQ(samples.front(), 3500);
    for (std::size_t i = samples.size() - 200; i < samples.size(); ++i) ASSERT_EQ(samples[i], 3500);
    for (std::size_t i = 0; i < p.leadSamples; ++i) ASSERT_EQ(samples[i], 3500);
    EXPECT_EQ(samples[p.leadSamples], 500) << "first preamble edge at the end of the lead";
    for (std::uint16_t v : samples) ASSERT_TRUE(v == 500 || v == 3500);

    auto runs = RunLengths(samples, 2000);
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        ASSERT_TRUE(runs[i] == 10 || runs[i] == 20) << i << ": " << runs[i];
    }
    EXPECT_EQ(ReadBits(runs, 20.0), AskGenerator::PacketBits(p));
}

TEST(AskGeneratorTest, RateDeviationRiseTimeAndInvertedLevelsKeepTheBits) {
    struct Case { double deviation; double rise; int idle; int modulated; };
    for (Case c : {Case{0.04, 0, 3500, 500}, Case{-0.04, 0, 3500, 500}, Case{0, 4, 600, 3400},
                   Case{0.03, 3, 1000, 3000}}) {
        AskPacket p;
        p.bytes = siggen::QiPacketBytes(0x04, {0x80});
        p.bitRateDeviation = c.deviation;
        p.riseSamples = c.rise;
        p.idleLevel = c.idle;
        p.modulatedLevel = c.modulated;
        auto samples = AskGenerator().Generate(p);
        const int lo = std::min(c.idle, c.modulated), hi = std::max(c.idle, c.modulated);
        for (std::uint16_t v : samples) ASSERT_TRUE(v >= lo && v <= hi);
        const double period = 20.0 / (1 + c.deviation);
        auto bits = ReadBits(RunLengths(samples, (lo + hi) / 2), period);
        EXPECT_EQ(bits, AskGenerator::PacketBits(p)) << c.deviation << " " << c.rise;
        // The packet's length follows the rate: preamble + 3 bytes of 11 bits.
        const double expected = p.leadSamples + (11 + 33) * period + c.rise + 200;
        EXPECT_NEAR(double(samples.size()), expected, 1.5);
    }
}

TEST(AskGeneratorTest, RiseTimeRampsBetweenLevels) {
    AskPacket p;
    p.bytes = {0x00};
    p.preambleBits = 1;
    p.riseSamples = 4;
    auto s = AskGenerator().Generate(p);
    const std::size_t e = p.leadSamples;
    EXPECT_EQ(s[e], 3500);
    EXPECT_EQ(s[e + 1], 2750);
    EXPECT_EQ(s[e + 2], 2000);
    EXPECT_EQ(s[e + 4], 500);
}

TEST(AskGeneratorTest, NoiseIsSeededAndClamped) {
    AskPacket p;
    p.bytes = siggen::QiPacketBytes(0x01, {0xFF});
    p.noise = 60;
    p.idleLevel = 4080;
    p.modulatedLevel = 10;
    auto a = AskGenerator(7).Generate(p);
    auto b = AskGenerator(7).Generate(p);
    auto c = AskGenerator(8).Generate(p);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_LE(*std::max_element(a.begin(), a.end()), 4095);
    // Levels near the rails: noise is clamped to the 12-bit range, not wrapped.
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), 4095);
    EXPECT_EQ(*std::min_element(a.begin(), a.end()), 0);
}

// Real receivers hold the modulated level shorter or longer than half a
// bit: every run at that level loses (0.5 - share) of a bit, every run at
// the idle level gains it, and the bits read back the same.
TEST(AskGeneratorTest, ModulatedShareSkewsTheRuns) {
    struct Case { double share; int half; int full; };
    for (Case c : {Case{0.40, 8, 18}, Case{0.60, 12, 22}, Case{0.5, 10, 20}}) {
        AskPacket p;
        p.bytes = siggen::QiPacketBytes(0x71, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});
        p.modulatedShare = c.share;
        auto samples = AskGenerator().Generate(p);
        auto runs = RunLengths(samples, 2000);
        // Runs alternate idle / modulated, the first (lead idle) and last
        // (trail) aside; the first inner run is modulated.
        for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
            const bool modulated = i % 2 == 1;
            const int half = modulated ? c.half : 20 - c.half;
            const int full = modulated ? c.full : 40 - c.full;
            ASSERT_TRUE(runs[i] == half || runs[i] == full) << c.share << " run " << i << ": " << runs[i];
        }
        EXPECT_EQ(ReadBits(runs, 20.0), AskGenerator::PacketBits(p)) << c.share;
    }
}

// The envelope low-pass: a first-order response to each level change, in
// time constants of microseconds (25 us a sample); the bits survive it.
TEST(AskGeneratorTest, LowPassFollowsTheTimeConstant) {
    for (double tau : {10.0, 25.0, 50.0}) {
        AskPacket p;
        p.bytes = {0x00};
        p.preambleBits = 1;
        p.lowPassUs = tau;
        auto s = AskGenerator().Generate(p);
        const std::size_t e = p.leadSamples;  // the first edge, from 3500 down to 500
        EXPECT_EQ(s[e], 3500) << tau;
        for (std::size_t k = 1; k <= 4; ++k) {
            const double expected = 500 + 3000 * std::exp(-25.0 * k / tau);
            EXPECT_NEAR(s[e + k], expected, 0.02 * 3000) << tau << " us, sample " << k;
        }
        AskPacket q;
        q.bytes = siggen::QiPacketBytes(0x51, {0x0A, 0x00, 0x00, 0x42, 0x90});
        q.lowPassUs = tau;
        auto full = AskGenerator().Generate(q);
        EXPECT_EQ(ReadBits(RunLengths(full, 2000), 20.0), AskGenerator::PacketBits(q)) << tau;
        // It settles before the trailing idle.
        EXPECT_EQ(full.back(), 3500);
    }
}
