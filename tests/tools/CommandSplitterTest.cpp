/*
 * Checks how CommandSplitter cuts a byte stream into frames ended by a zero byte, keeping a
 * partial frame between Feed calls, and how it handles stray zeros and runs longer than kMaxFrame.
 */
#include "CommandSplitter.h"

#include <gtest/gtest.h>

using Frames = std::vector<std::vector<std::uint8_t>>;

namespace {

Frames Split(CommandSplitter& s, const std::vector<std::uint8_t>& bytes) {
    Frames frames;
    s.Feed(bytes.data(), bytes.size(), frames);
    return frames;
}

}  // namespace

TEST(CommandSplitterTest, FramesEndAtZeroAndSurviveAnyCut) {
    const std::vector<std::uint8_t> stream{0x09, 0x00, 0x29, 'p', 'A', 'Y', 'A', 'A', 'A', '=', '=', 0x00, 0x08, 0x00};
    const Frames expected{{0x09, 0x00}, {0x29, 'p', 'A', 'Y', 'A', 'A', 'A', '=', '=', 0x00}, {0x08, 0x00}};
    // Every cut from 0 to the full length, with an empty first or second half included, must give
    // the same three frames.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        CommandSplitter s;
        Frames frames = Split(s, {stream.begin(), stream.begin() + cut});
        const Frames rest = Split(s, {stream.begin() + cut, stream.end()});
        frames.insert(frames.end(), rest.begin(), rest.end());
        EXPECT_EQ(frames, expected) << "cut at " << cut;
    }
}

TEST(CommandSplitterTest, PacketRateTakesItsRawByteWhateverItIs) {
    CommandSplitter s;
    // The byte after 0x31 is taken as data even when it is zero, so only the zero after it ends
    // the frame.
    EXPECT_EQ(Split(s, {0x31, 0x00, 0x00, 0x31, 0x1E, 0x00}), (Frames{{0x31, 0x00, 0x00}, {0x31, 0x1E, 0x00}}));
}

TEST(CommandSplitterTest, StrayZerosAndOverlongGarbage) {
    CommandSplitter s;
    EXPECT_TRUE(Split(s, {0x00, 0x00}).empty());
    // Of these kMaxFrame + 10 bytes with no zero among them, kMaxFrame are dropped and counted.
    std::vector<std::uint8_t> garbage(CommandSplitter::kMaxFrame + 10, 0x41);
    EXPECT_TRUE(Split(s, garbage).empty());
    EXPECT_EQ(s.DroppedBytes(), CommandSplitter::kMaxFrame);
    // The ten bytes after the dropped piece join the next frame; the port
    // keeps working after that.
    EXPECT_EQ(Split(s, {0x00, 0x09, 0x00}).size(), 2u);
}
