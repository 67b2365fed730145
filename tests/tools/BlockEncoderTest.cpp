/*
 * Checks the sample-block byte format and the encoder that cuts sample streams into blocks. A
 * block is a little-endian 32-bit count of its sample bytes, a 32-bit stamp, then the samples as
 * 16-bit little-endian values. The stamp is either a running counter or a millisecond clock, and
 * it carries over between Encode calls until Reset.
 */
#include "BlockEncoder.h"
#include "SampleBlock.h"

#include <gtest/gtest.h>

using siggen::BlockEncoder;

TEST(BlockEncoderTest, BlockBytesAreLittleEndian) {
    std::vector<std::uint8_t> out;
    const std::uint16_t s[] = {0x0ABC, 0x1234};
    siggen::AppendBlockBytes(0x01020304, s, 2, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{4, 0, 0, 0, 4, 3, 2, 1, 0xBC, 0x0A, 0x34, 0x12}));
}

TEST(BlockEncoderTest, AskBlocksCountAndSplitAcrossCalls) {
    std::vector<std::uint16_t> samples(10);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i);
    BlockEncoder whole(BlockEncoder::Stamp::Counter), parts(BlockEncoder::Stamp::Counter);
    // Ten samples in blocks of four give blocks of 4, 4 and 2 samples; the split encoder's second
    // call continues the counter, so its blocks are still stamped 0, 1 and 2.
    auto a = whole.Encode(samples, 4);
    std::vector<std::uint8_t> b;
    parts.Encode(samples.data(), 4, 4, b);
    parts.Encode(samples.data() + 4, 6, 4, b);
    auto blocks = siggen::ParseBlocks(a);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].value, 0u);
    EXPECT_EQ(blocks[2].value, 2u);
    EXPECT_EQ(blocks[2].samples, (std::vector<std::uint16_t>{8, 9}));
    auto other = siggen::ParseBlocks(b);
    ASSERT_EQ(other.size(), 3u);
    EXPECT_EQ(other[1].samples, (std::vector<std::uint16_t>{4, 5, 6, 7}));
    EXPECT_EQ(other[2].value, 2u);
}

TEST(BlockEncoderTest, FskStampIsClockAtEndOfLastSample) {
    // 7500 ticks = 125 us at 60 MHz: 8 samples per millisecond.
    std::vector<std::uint16_t> carrier(20, 7500);
    BlockEncoder enc(BlockEncoder::Stamp::MillisecondClock);
    auto blocks = siggen::ParseBlocks(enc.Encode(carrier, 7));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].value, 0u);  // 7 x 125 us = 0.875 ms
    EXPECT_EQ(blocks[1].value, 1u);  // 1.75 ms
    EXPECT_EQ(blocks[2].value, 2u);  // 2.5 ms
    // The clock continues from 20 x 7500 = 150000 ticks: three 60000-tick samples end at 210000,
    // 270000 and 330000, so the last stamp is 5; after Reset one such sample gives 1.
    std::vector<std::uint16_t> off(3, 60000);
    EXPECT_EQ(siggen::ParseBlocks(enc.Encode(off, 1)).back().value, 5u);
    enc.Reset();
    EXPECT_EQ(siggen::ParseBlocks(enc.Encode(off, 1)).front().value, 1u);
}

TEST(BlockEncoderTest, ParseStopsAtAnIncompleteBlock) {
    BlockEncoder enc(BlockEncoder::Stamp::Counter);
    auto bytes = enc.Encode(std::vector<std::uint16_t>(5, 1), 3);
    std::size_t consumed = 0;
    // Five samples in blocks of three: dropping the last byte leaves the second block short, so
    // only the first block's 8 header bytes and 6 sample bytes count as consumed.
    bytes.pop_back();
    auto blocks = siggen::ParseBlocks(bytes, &consumed);
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_EQ(consumed, 8u + 6);
}
