#include "BlockEncoder.h"
#include "SampleBlock.h"
#include "SampleBlockParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Value = SampleBlockParser::Value;

// The blocks as the parser hands them over, for comparison with the
// encoder's.
struct Recorder : SampleBlockParser::Sink {
    std::vector<siggen::SampleBlock> blocks;
    std::vector<uint32_t> counts;
    bool open = false;
    int misordered = 0;  // samples or ends outside a block

    void OnHead(uint32_t value, uint32_t byteCount) override {
        misordered += open;
        blocks.push_back({value, {}});
        counts.push_back(byteCount);
        open = true;
    }
    void OnSamples(const uint8_t* words, size_t count) override {
        misordered += !open;
        for (size_t i = 0; i < count; ++i)
            blocks.back().samples.push_back(static_cast<uint16_t>(words[2 * i] | words[2 * i + 1] << 8));
    }
    void OnBlockEnd() override {
        misordered += !open;
        open = false;
    }
};

Recorder Parse(Value kind, const Bytes& bytes, size_t readSize, SampleBlockParser* keep = nullptr) {
    SampleBlockParser local(kind);
    SampleBlockParser& parser = keep ? *keep : local;
    Recorder out;
    for (size_t at = 0; at < bytes.size(); at += readSize)
        parser.Feed(bytes.data() + at, std::min(readSize, bytes.size() - at), out);
    return out;
}

siggen::BlockEncoder::Stamp StampOf(Value kind) {
    return kind == Value::Counter ? siggen::BlockEncoder::Stamp::Counter
                                  : siggen::BlockEncoder::Stamp::MillisecondClock;
}

// Samples of every 16-bit value, so that sample words look like heads of
// any kind; FSK streams get carrier-like periods.
std::vector<uint16_t> Samples(Value kind, size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint16_t> s(n);
    for (uint16_t& v : s)
        v = static_cast<uint16_t>(kind == Value::Counter ? random() : 5000 + random() % 4000);
    return s;
}

Bytes Words(std::initializer_list<unsigned> words) {
    Bytes out;
    for (unsigned w : words) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

Bytes Block(uint32_t value, std::initializer_list<uint16_t> samples) {
    Bytes out;
    const std::vector<uint16_t> s(samples);
    siggen::AppendBlockBytes(value, s.data(), s.size(), out);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint32_t> ValuesOf(const Recorder& r) {
    std::vector<uint32_t> v;
    for (const auto& b : r.blocks)
        v.push_back(b.value);
    return v;
}

bool SameBlocks(const std::vector<siggen::SampleBlock>& a, const std::vector<siggen::SampleBlock>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.value == y.value && x.samples == y.samples;
    });
}

}  // namespace

// A clean stream gives exactly the encoder's blocks, however the reads cut
// it (inside words and heads too) and whatever the samples look like.
TEST(SampleBlockParserTest, CleanStreamsPassUnchangedForAnyReads) {
    for (Value kind : {Value::Counter, Value::MillisecondClock}) {
        for (size_t perBlock : {1, 7, 200, 512, 4096}) {
            const Bytes bytes = siggen::BlockEncoder(StampOf(kind)).Encode(Samples(kind, 9000, 7), perBlock);
            const std::vector<siggen::SampleBlock> expected = siggen::ParseBlocks(bytes);
            for (size_t read : {1, 2, 3, 7, 8, 9, 401, 4096, 20000}) {
                SCOPED_TRACE(testing::Message() << int(kind) << " blocks of " << perBlock << ", reads of " << read);
                SampleBlockParser parser(kind);
                const Recorder got = Parse(kind, bytes, read, &parser);
                EXPECT_TRUE(SameBlocks(got.blocks, expected));
                EXPECT_EQ(got.misordered, 0);
                EXPECT_FALSE(got.open);
                EXPECT_EQ(parser.DroppedBytes(), 0u);
                EXPECT_EQ(parser.BadHeads(), 0u);
                EXPECT_EQ(parser.HeldBytes(), 0u);
            }
        }
    }
}

// What each damaged head costs: the values of the blocks taken and the bytes
// dropped.
TEST(SampleBlockParserTest, BadHeadsAreSkippedToTheNextPlausibleOne) {
    const Bytes stray = {0xDE, 0xAD, 0xBE, 0xEF, 0x55};
    struct Case {
        const char* name;
        Value kind;
        Bytes bytes;
        std::vector<uint32_t> values;
        uint64_t dropped;
    };
    const std::vector<Case> cases = {
        {"stray bytes between blocks", Value::Counter,
         Join({Block(0, {1, 2}), stray, Block(1, {3, 4}), Block(2, {5})}), {0, 1, 2}, 5},
        {"odd byte count", Value::Counter,
         Join({Block(0, {1}), Words({3, 0, 1, 0, 9, 9}), Block(1, {2}), Block(2, {3})}), {0, 1, 2}, 12},
        {"count above the largest block", Value::Counter,
         Join({Block(0, {1}), Words({0x2002, 0, 1, 0}), Block(1, {2}), Block(2, {3})}), {0, 1, 2}, 8},
        {"a lost head: the next one is taken once its successor follows it", Value::Counter,
         Join({Block(7, {1}), Bytes{1, 2, 3}, Block(9, {2, 2}), Block(10, {3})}), {7, 9, 10}, 3},
        {"a counter that restarts", Value::Counter,
         Join({Block(7, {1}), Block(0, {2}), Block(1, {3})}), {7, 0, 1}, 0},
        {"a counter that never follows is never believed", Value::Counter,
         Join({Block(7, {1}), Block(0, {2}), Block(5, {3}), Block(2, {3})}), {7}, 9},
        {"a clock that moves on by what the samples last", Value::MillisecondClock,
         Join({Block(10, {60000}), Block(11, {60000}), Block(13, {60000, 60000})}), {10, 11, 13}, 0},
        {"a clock that jumps is taken once it goes on", Value::MillisecondClock,
         Join({Block(10, {60000}), Block(500, {60000}), Block(501, {60000})}), {10, 500, 501}, 0},
        {"a clock running back is taken once it goes on", Value::MillisecondClock,
         Join({Block(10, {60000}), Block(2, {60000}), Block(3, {60000})}), {10, 2, 3}, 0},
        {"stray bytes on the clock's port", Value::MillisecondClock,
         Join({Block(10, {60000}), stray, Block(11, {60000})}), {10, 11}, 5},
        {"the first head is taken on its own checks", Value::MillisecondClock,
         Join({Block(1234, {6000}), Block(1234, {10})}), {1234, 1234}, 0},
        {"empty blocks are blocks", Value::Counter, Join({Block(0, {}), Block(1, {}), Block(2, {4})}), {0, 1, 2},
         0},
    };
    for (const Case& c : cases) {
        for (size_t read : {1, 3, 1000}) {
            SampleBlockParser parser(c.kind);
            const Recorder got = Parse(c.kind, c.bytes, read, &parser);
            EXPECT_EQ(ValuesOf(got), c.values) << c.name << ", reads of " << read;
            EXPECT_EQ(parser.DroppedBytes(), c.dropped) << c.name << ", reads of " << read;
            EXPECT_EQ(got.misordered, 0) << c.name;
        }
    }
}

// A candidate head that nothing confirms yet is held, not guessed at: here
// the stray byte makes a plausible head, and the true one behind it is not
// yet certain either. Once it is, the stray byte goes.
TEST(SampleBlockParserTest, AnUnconfirmedHeadWaitsUntilOneIsCertain) {
    SampleBlockParser parser(Value::Counter);
    Recorder out;
    const Bytes first = Join({Block(3, {1}), Bytes{0xAA}, Block(40, {2, 2, 2})});
    parser.Feed(first.data(), first.size(), out);
    EXPECT_EQ(ValuesOf(out), (std::vector<uint32_t>{3}));
    EXPECT_EQ(parser.DroppedBytes(), 0u);
    EXPECT_EQ(parser.HeldBytes(), 15u);
    const Bytes next = Block(41, {5});
    parser.Feed(next.data(), next.size(), out);
    EXPECT_EQ(ValuesOf(out), (std::vector<uint32_t>{3, 40, 41}));
    EXPECT_EQ(out.blocks[1].samples, (std::vector<uint16_t>{2, 2, 2}));
    EXPECT_EQ(parser.DroppedBytes(), 1u);
    EXPECT_EQ(parser.BadHeads(), 1u);
}

// Mutated streams (bytes inserted, dropped or changed at random places, in
// heads and samples alike) never give a block beyond the checks, and cost
// only the stream near a mutation: a block whose count was changed to
// another plausible one can swallow up to the largest block behind it, and
// the search then needs up to two blocks more. Every block beyond comes out
// whole.
TEST(SampleBlockParserTest, MutatedStreamsLoseOnlyTheBlocksNearEachMutation) {
    std::mt19937 random(20261214);
    for (Value kind : {Value::Counter, Value::MillisecondClock}) {
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(testing::Message() << int(kind) << " round " << round);
            // Blocks of a few milliseconds, as the device sends them: the
            // clock moves on from one to the next.
            const size_t perBlock = 32 + random() % 300;
            const std::vector<uint16_t> samples = Samples(kind, 300 * perBlock + random() % perBlock, random());
            Bytes bytes = siggen::BlockEncoder(StampOf(kind)).Encode(samples, perBlock);
            const std::vector<siggen::SampleBlock> original = siggen::ParseBlocks(bytes);
            const size_t blockBytes = 8 + 2 * perBlock;
            const size_t reach = (SampleBlockParser::kMaxBlockBytes + blockBytes - 1) / blockBytes + 2;

            // Mutations beyond each other's reach; note the first and the
            // last block each touches (in the original stream's blocks).
            std::vector<std::pair<size_t, size_t>> hit;
            long shift = 0;
            for (size_t at = random() % (2 * blockBytes); at + 4 * blockBytes < bytes.size();
                 at += (reach + 2) * blockBytes + random() % (60 * blockBytes)) {
                const size_t first = static_cast<size_t>(static_cast<long>(at) - shift) / blockBytes;
                const auto pos = bytes.begin() + static_cast<long>(at);
                size_t span = 1;
                switch (random() % 4) {
                case 0: {
                    const size_t n = 1 + random() % 9;
                    bytes.insert(pos, n, static_cast<uint8_t>(random()));
                    shift += static_cast<long>(n);
                    break;
                }
                case 1:
                    span = 1 + random() % 5;
                    bytes.erase(pos, pos + static_cast<long>(span));
                    shift -= static_cast<long>(span);
                    break;
                case 2: *pos ^= static_cast<uint8_t>(1 + random() % 255); break;
                default:
                    span = 8;
                    std::fill_n(pos, span, 0xFF);
                    break;
                }
                hit.emplace_back(first, (static_cast<long>(at) - shift + static_cast<long>(span)) / static_cast<long>(blockBytes));
            }
            const Recorder got = Parse(kind, bytes, 1 + random() % 700);
            EXPECT_EQ(got.misordered, 0);
            for (size_t i = 0; i < got.blocks.size(); ++i) {
                EXPECT_EQ(got.counts[i] % 2, 0u);
                EXPECT_LE(got.counts[i], SampleBlockParser::kMaxBlockBytes);
            }
            size_t checked = 0;
            for (size_t b = 0; b < original.size(); ++b) {
                const bool nearHit = std::any_of(hit.begin(), hit.end(), [&](const auto& h) {
                    return b >= h.first && b <= h.second + reach;
                });
                if (nearHit)
                    continue;
                ++checked;
                const bool whole = std::any_of(got.blocks.begin(), got.blocks.end(), [&](const auto& g) {
                    return g.value == original[b].value && g.samples == original[b].samples;
                });
                EXPECT_TRUE(whole) << "block " << b << " of " << original.size();
            }
            EXPECT_GT(checked, 0u);
        }
    }
}

// Bytes made of plausible heads (each true head an empty block that
// follows, then 8192 bytes holding a plausible 8192-byte head at every
// fourth offset): every true head is found and every crafted byte dropped,
// however the reads cut the stream, and what waits between reads stays
// within one largest block. The cost of this search is measured in
// perf_sample_resync.
TEST(SampleBlockParserTest, AStreamOfPlausibleHeadsFindsEveryTrueHead) {
    constexpr uint32_t kBlocks = 12;
    const Bytes crafted = Words({SampleBlockParser::kMaxBlockBytes, 0});
    Bytes bytes;
    for (uint32_t counter = 0; counter <= kBlocks; ++counter) {
        const Bytes head = Block(counter, {});
        bytes.insert(bytes.end(), head.begin(), head.end());
        for (size_t i = 0; counter < kBlocks && i < SampleBlockParser::kMaxBlockBytes / 4; ++i)
            bytes.insert(bytes.end(), crafted.begin(), crafted.end());
    }
    std::vector<uint32_t> expected(kBlocks + 1);
    for (uint32_t i = 0; i <= kBlocks; ++i)
        expected[i] = i;
    for (size_t read : {1, 3, 400, 4096, 200000}) {
        SampleBlockParser parser(Value::Counter);
        Recorder out;
        size_t mostHeld = 0;
        for (size_t at = 0; at < bytes.size(); at += read) {
            parser.Feed(bytes.data() + at, std::min(read, bytes.size() - at), out);
            mostHeld = std::max(mostHeld, parser.HeldBytes());
        }
        EXPECT_EQ(ValuesOf(out), expected) << "reads of " << read;
        EXPECT_EQ(parser.DroppedBytes(), uint64_t{kBlocks} * SampleBlockParser::kMaxBlockBytes) << "reads of " << read;
        EXPECT_EQ(parser.HeldBytes(), 0u) << "reads of " << read;
        EXPECT_LE(mostHeld, SampleBlockParser::kMaxBlockBytes + 2 * SampleBlockParser::kHeadBytes + read)
            << "reads of " << read;
    }
}
