/*
 * Exercises the receive splitter. It buffers appended data blocks and hands out frames that each
 * end at a zero byte, keeping an unterminated rest for later blocks. A block that would fill the
 * buffer is dropped whole, and a block's length is capped by its capacity.
 */
#include "CRecvFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Sizes the block exactly to its bytes, so capacity equals length.
DataPtr Block(const std::string& bytes) {
    auto d = std::make_shared<Data>(static_cast<int>(bytes.size()));
    std::memcpy(d->Bytes(), bytes.data(), bytes.size());
    d->length = static_cast<int>(bytes.size());
    return d;
}

std::string Text(const DataPtr& d) { return std::string(reinterpret_cast<const char*>(d->Bytes()), d->length); }

TEST(CRecvFrameTest, FrameSplitOverTwoBlocks) {
    CRecvFrame f;
    f.Append(Block("\x09\x11"));
    EXPECT_TRUE(f.Extract().empty());
    f.Append(Block(std::string("901\0", 4)));
    const DataList frames = f.Extract();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Text(frames.front()), std::string("\x09\x11" "901\0", 6));
    EXPECT_EQ(f.Length(), 0);
}

TEST(CRecvFrameTest, TwoFramesInOneBlockAndARestThatWaits) {
    CRecvFrame f;
    f.Append(Block(std::string("\x26 AAAA\0\x29 \0\x05", 11)));
    DataList frames = f.Extract();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Text(frames.front()), std::string("\x26 AAAA\0", 7));
    EXPECT_EQ(Text(frames.back()), std::string("\x29 \0", 3));
    // The lone 0x05 waits because it has no terminator yet; the next block completes it as a
    // three-byte frame.
    EXPECT_EQ(f.Length(), 1);
    f.Append(Block(std::string(" \0", 2)));
    frames = f.Extract();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Text(frames.front()), std::string("\x05 \0", 3));
    // An empty frame is a lone zero byte.
    f.Append(Block(std::string("\0", 1)));
    EXPECT_EQ(Text(f.Extract().front()), std::string("\0", 1));
}

TEST(CRecvFrameTest, FullBufferDropsWholeBlocks) {
    CRecvFrame f;
    f.Append(Block(std::string(15000, 'a')));
    f.Append(Block(std::string(360, 'b')));  // would reach 15,360: dropped whole
    EXPECT_EQ(f.Length(), 15000);
    f.Append(Block(std::string(359, 'c')));  // reaches 15,359: kept
    EXPECT_EQ(f.Length(), 15359);
    f.Append(Block(std::string(1, '\0')));    // no room even for the terminator
    // 15,359 + 1 would reach the 15,360 limit, so the terminator is dropped and the buffered bytes
    // form no frame.
    EXPECT_TRUE(f.Extract().empty());
    f.Clear();
    EXPECT_EQ(f.Length(), 0);
    f.Append(Block(std::string("ok\0", 3)));
    EXPECT_EQ(f.Extract().size(), 1u);
}

TEST(CRecvFrameTest, LengthBeyondCapacityIsNotTrusted) {
    CRecvFrame f;
    auto d = Block("ab");
    d->length = 1000;  // a filler's mistake must not read past the bytes
    f.Append(d);
    // Only the two bytes the block holds are taken.
    EXPECT_EQ(f.Length(), 2);
}

}  // namespace
