#include "Data.h"
#include "DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DataTest, EmptyBufferIsValid) {
    Data d(0);
    EXPECT_EQ(d.capacity, 0);
    EXPECT_EQ(d.length, 0);
    Data negative(-4);
    EXPECT_EQ(negative.capacity, 0);
}

// A peer identity as the update-service link keeps it: unassigned until set.
struct PeerRecord {
    void* handle = nullptr;
    unsigned short systemIndex = 0xFFFF;
};

TEST(DataTest, LinkWithPeersGetsAFreshSenderPerBuffer) {
    BasicData<PeerRecord> a(16);
    BasicData<PeerRecord> b(16);
    ASSERT_TRUE(a.sender && b.sender);
    EXPECT_NE(a.sender, b.sender);
    EXPECT_EQ(a.sender->systemIndex, 0xFFFF);
    EXPECT_EQ(a.capacity, 16);
    // The serial link's buffer carries no sender at all.
    EXPECT_LT(sizeof(Data), sizeof(BasicData<PeerRecord>));
}

TEST(DeviceInfoTest, TextsAreBoundedByTheirField) {
    unsigned char raw[DeviceInfo::kSize];
    std::memset(raw, 'x', sizeof raw);          // no zero byte anywhere
    std::memcpy(raw + 116, "WPC1.2.4\0", 9);     // deviceType, terminated
    DeviceInfo info;
    info.Assign(raw, sizeof raw);
    EXPECT_EQ(DeviceInfo::Text(info.firmwareBuildDate), std::string(32, 'x'));
    EXPECT_EQ(DeviceInfo::Text(info.hardwareVersion), std::string(16, 'x'));
    EXPECT_EQ(DeviceInfo::Text(info.deviceType), "WPC1.2.4");

    // A short record fills the front and zeroes the rest.
    info.Assign(raw, 40);
    EXPECT_EQ(DeviceInfo::Text(info.firmwareBuildDate), std::string(32, 'x'));
    EXPECT_EQ(DeviceInfo::Text(info.bootLoaderVersion), "xxxx");
    EXPECT_EQ(info.imageSize, 0u);
}

TEST(DeviceInfoTest, WritingTextsAndIntegersPutsThemAtTheirOffsets) {
    DeviceInfo info;
    info.tag = 128;
    info.imageSize = 31188;
    DeviceInfo::SetText(info.firmwareBuildDate, "2024.08.04");
    DeviceInfo::SetText(info.softwareVersion, std::string(40, 'v'));  // cut, still terminated
    const unsigned char* b = info.Bytes();
    EXPECT_EQ(b[0], 128);
    EXPECT_EQ(std::memcmp(b + 4, "2024.08.04\0", 11), 0);
    EXPECT_EQ(b[168], 31188 & 0xFF);
    EXPECT_EQ(b[169], 31188 >> 8);
    EXPECT_EQ(DeviceInfo::Text(info.softwareVersion), std::string(15, 'v'));
    EXPECT_EQ(b[148 + 15], 0);
}

}  // namespace
