// Seeded random device input under the sanitizers: garbage never reads out of
// bounds, and the splitter loses or invents no byte of what it accepted.
#include "Base64.h"
#include "CRecvFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

TEST(DeviceInputFuzzTest, SplitterFramesAreExactlyTheAcceptedBytes) {
    std::mt19937 rng(20240804);
    CRecvFrame framer;
    std::string accepted;  // bytes the framer took, in order
    std::string framed;    // bytes handed out as frames, in order
    for (int round = 0; round < 3000; ++round) {
        const int size = std::uniform_int_distribution<int>(0, round % 50 == 0 ? 9000 : 300)(rng);
        const int zeroEvery = std::uniform_int_distribution<int>(2, 400)(rng);
        auto block = std::make_shared<Data>(size);
        for (int i = 0; i < size; ++i) {
            block->Bytes()[i] = rng() % static_cast<unsigned>(zeroEvery) == 0 ? 0 : static_cast<unsigned char>(1 + rng() % 255);
        }
        block->length = size;
        const int before = framer.Length();
        framer.Append(block);
        if (framer.Length() != before) accepted.append(reinterpret_cast<const char*>(block->Bytes()), static_cast<size_t>(size));
        ASSERT_LE(framer.Length(), CRecvFrame::kDropAt - 1);
        if (rng() % 3 == 0) {
            for (const DataPtr& frame : framer.Extract()) {
                ASSERT_GE(frame->length, 1);
                const auto* b = frame->Bytes();
                ASSERT_EQ(b[frame->length - 1], 0);
                ASSERT_EQ(std::memchr(b, 0, static_cast<size_t>(frame->length - 1)), nullptr);
                framed.append(reinterpret_cast<const char*>(b), static_cast<size_t>(frame->length));
            }
        }
    }
    // What is not framed yet is the tail of what was accepted.
    ASSERT_EQ(framed.size() + static_cast<size_t>(framer.Length()), accepted.size());
    EXPECT_EQ(accepted.compare(0, framed.size(), framed), 0);
}

TEST(DeviceInputFuzzTest, Base64DecodeOfGarbage) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        const int length = std::uniform_int_distribution<int>(0, 24)(rng);
        // An exact-size heap copy, so reading one byte outside it is caught.
        std::unique_ptr<char[]> text(new char[static_cast<size_t>(length > 0 ? length : 1)]);
        for (int i = 0; i < length; ++i) text[i] = static_cast<char>(rng() % 4 == 0 ? '=' : rng() % 256);
        int n = -1;
        const std::string out = Base64Decode(text.get(), length, &n);
        ASSERT_EQ(n, static_cast<int>(out.size()));
        ASSERT_LE(n, (length / 4) * 3);
    }
}

}  // namespace
