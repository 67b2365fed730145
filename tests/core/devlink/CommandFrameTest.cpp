/*
 * Checks how commands are framed: a command byte, the arguments in Base64, then a zero byte, or
 * just the code and a zero when there are no arguments. Also checks that AppendU32 writes
 * little-endian.
 */
#include "CommandFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string AsText(const std::vector<unsigned char>& frame) { return std::string(frame.begin(), frame.end()); }

TEST(CommandFrameTest, FramesAreCodeBase64AndZero) {
    std::vector<unsigned char> size;
    // The four little-endian bytes of 31188 are what the expected frame encodes as 1HkAAA==.
    AppendU32(size, 31188);
    EXPECT_EQ(AsText(BuildCommandFrame(DeviceCommand::EraseFlash, size.data(), 4)),
              std::string("\x22" "1HkAAA==", 9) + '\0');
    EXPECT_EQ(AsText(BuildCommandFrame(DeviceCommand::RunApp)), std::string("\x25\x00", 2));
    EXPECT_EQ(AsText(BuildCommandFrame(DeviceCommand::Identify)), std::string("\x09\x00", 2));

    // Frame lengths of the write sequence: the address and a full or a last
    // block of 468 bytes, the three checksum values, the 1024-byte record.
    struct Case {
        int argBytes;
        std::size_t frameLength;
    };
    // Frame length is 1 code byte + 4 × ceil(n / 3) characters + 1 zero. For example, 472 bytes
    // give 158 groups, so 632 + 2 = 634.
    for (const Case& c : {Case{516, 690}, Case{472, 634}, Case{12, 18}, Case{1024, 1370}}) {
        const std::vector<unsigned char> args(static_cast<std::size_t>(c.argBytes), 0xA5);
        const auto frame = BuildCommandFrame(DeviceCommand::WriteFlash, args.data(), c.argBytes);
        EXPECT_EQ(frame.size(), c.frameLength) << c.argBytes;
        EXPECT_EQ(frame.back(), 0);
    }
}

TEST(CommandFrameTest, AppendU32IsLittleEndian) {
    std::vector<unsigned char> out;
    AppendU32(out, 0x08020000);
    EXPECT_EQ(out, (std::vector<unsigned char>{0x00, 0x00, 0x02, 0x08}));
}

}  // namespace
