#include "AskTestSignals.h"
#include "BlockEncoder.h"
#include "CThread2K.h"
#include "SampleBlockParser.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

std::vector<uint8_t> Words(std::initializer_list<unsigned> words) {
    std::vector<uint8_t> out;
    for (unsigned w : words) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

std::vector<uint16_t> Ramp(size_t n) {
    std::vector<uint16_t> s(n);
    std::iota(s.begin(), s.end(), 100);
    return s;
}

}  // namespace

// A block may arrive in any number of reads, split anywhere (even inside a
// word): the samples come out as from one read.
TEST(SampleBlockParserTest, AnySplitParsesAsWhole) {
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    const auto samples = Ramp(37);
    const auto bytes = enc.Encode(samples, 10);  // four blocks
    std::vector<int> expected(samples.begin(), samples.end());
    for (size_t piece : {1, 2, 3, 7, 8, 19, 1000}) {
        SampleBlockParser p;
        std::vector<int> got;
        for (size_t at = 0; at < bytes.size(); at += piece)
            p.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), got);
        EXPECT_EQ(got, expected) << "pieces of " << piece;
        EXPECT_EQ(p.State(), 0);
        EXPECT_EQ(p.Value(), 3);  // the ASK value is the block counter
    }
}

TEST(SampleBlockParserTest, OddByteCounts) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int> samples;
        int state;
    };
    const std::vector<Case> cases = {
        // A count of 0 (or 1) still makes the next word a sample.
        {"count 0", Words({0, 0, 7, 0, 11, 4, 0, 0, 0, 22}), {11, 22}, 4},
        {"count 1", Words({1, 0, 0, 0, 11}), {11}, 0},
        {"count 3 takes two samples", Words({3, 0, 0, 0, 11, 12, 4}), {11, 12}, 1},
        {"high count word", Words({0, 1, 0, 0, 5, 6}), {5, 6}, 4},
        // A negative count (as signed 32-bit) ends the block after one sample.
        {"negative count", Words({0xFFFF, 0xFFFF, 0, 0, 9, 2}), {9}, 1},
        {"value words", Words({2, 0, 0x5678, 0x1234, 42}), {42}, 0},
    };
    for (const Case& c : cases) {
        SampleBlockParser p;
        std::vector<int> got;
        p.Feed(c.bytes.data(), c.bytes.size(), got);
        EXPECT_EQ(got, c.samples) << c.name;
        EXPECT_EQ(p.State(), c.state) << c.name;
    }
    SampleBlockParser p;
    std::vector<int> got;
    const auto v = Words({2, 0, 0x5678, 0x1234, 42});
    p.Feed(v.data(), v.size(), got);
    EXPECT_EQ(p.Value(), 0x12345678);
}

// One sample in six goes to the display: the sixth, twelfth, ... after the
// open; the queue keeps the newest 3000.
TEST(SampleBlockParserTest, DisplayQueueEverySixthSample) {
    CThread2K reader;
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    std::vector<uint16_t> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(i % 4096);
    const auto bytes = enc.Encode(samples, 333);

    reader.Consume(bytes.data(), 2 * 4 + 2 * 11);  // head and 11 samples
    EXPECT_EQ(reader.TakeDisplaySamples(), (std::vector<uint16_t>{5}));
    reader.Consume(bytes.data() + 30, bytes.size() - 30);
    const auto shown = reader.TakeDisplaySamples();
    ASSERT_EQ(shown.size(), 3000u);
    // 20000 samples give 3333 display samples (indexes 5, 11, ...); the
    // first 333 were pushed out, one already taken.
    EXPECT_EQ(shown.front(), samples[5 + 6 * 333]);
    EXPECT_EQ(shown.back(), samples[5 + 6 * 3332]);
    EXPECT_EQ(reader.SampleIndex(), 20000);
    EXPECT_TRUE(reader.TakeDisplaySamples().empty());
}

// Garbage on the port (random bytes, hostile block counts, huge and zero
// samples) runs through parser, burst cutter, pulse extraction and decoder
// without a crash; whatever records come out stay within a record's bytes.
TEST(SampleBlockParserTest, GarbageThroughTheWholePath) {
    std::mt19937 random(1234);
    for (int round = 0; round < 8; ++round) {
        std::vector<uint8_t> bytes(10000 + random() % 20000);
        const int style = round % 4;
        for (size_t i = 0; i < bytes.size(); ++i) {
            switch (style) {
            case 0: bytes[i] = static_cast<uint8_t>(random()); break;
            case 1: bytes[i] = (i / 2) % 7 == 0 ? 0xFF : static_cast<uint8_t>(random() % 2 ? 0xFF : 0x00); break;
            case 2: bytes[i] = static_cast<uint8_t>((i / 40) % 2 ? 0xF0 : 0x01); break;
            default: bytes[i] = i < 8 ? 0xFF : static_cast<uint8_t>(((i / 24) % 2) * 0x0F); break;
            }
        }
        asktest::AskPipeline pipe;
        pipe.Feed(bytes, 1 + random() % 3000);
        for (const auto& r : pipe.TakeRecords())
            EXPECT_LE(r->m_data_length, CMsgData::kMaxDataBytes);
    }
}
