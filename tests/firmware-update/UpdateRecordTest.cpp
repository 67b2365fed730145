/*
 * Checks MakeUpdateRecord, which builds the record sent with a firmware image from the image size
 * and, optionally, a record the device reported. It also checks IsValidReportedRecord, which
 * decides whether such a reply can be used. A fresh record holds fixed text fields and the size,
 * and a usable reported record lends only its serial number and hardware version. Each test
 * compares whole records byte by byte over DeviceInfo::kSize, so a stray byte outside the named
 * fields fails it.
 */
#include "UpdateRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(UpdateRecordTest, FreshRecordWithoutAReportedOne) {
    const DeviceInfo r = MakeUpdateRecord(31188, nullptr);
    EXPECT_EQ(r.tag, 128u);
    EXPECT_EQ(DeviceInfo::Text(r.firmwareBuildDate), "2024.08.04");
    EXPECT_EQ(DeviceInfo::Text(r.bootLoaderVersion), "1.0.0.0");
    EXPECT_EQ(DeviceInfo::Text(r.firewareVersion), "1.0.0.0");
    EXPECT_EQ(DeviceInfo::Text(r.hardwareVersion), "1.0.0.0");
    EXPECT_EQ(DeviceInfo::Text(r.deviceType), "WPC1.2.4");
    EXPECT_EQ(DeviceInfo::Text(r.softwareVersion), "1.2.1.0");
    EXPECT_EQ(r.imageSize, 31188u);
    // Everything else is zero: compare with a record holding only those fields.
    DeviceInfo expected;
    expected.tag = 128;
    // Each length counts the terminating zero, e.g. 8 for the seven characters of 1.0.0.0.
    std::memcpy(expected.firmwareBuildDate, "2024.08.04", 11);
    std::memcpy(expected.bootLoaderVersion, "1.0.0.0", 8);
    std::memcpy(expected.firewareVersion, "1.0.0.0", 8);
    std::memcpy(expected.hardwareVersion, "1.0.0.0", 8);
    std::memcpy(expected.deviceType, "WPC1.2.4", 9);
    std::memcpy(expected.softwareVersion, "1.2.1.0", 8);
    expected.imageSize = 31188;
    EXPECT_EQ(std::memcmp(r.Bytes(), expected.Bytes(), DeviceInfo::kSize), 0);
}

TEST(UpdateRecordTest, KeepsTheReportedIdentityOnly) {
    DeviceInfo reported;
    std::memset(static_cast<void*>(&reported), 0x5A, sizeof reported);  // every other field is noise
    const unsigned char serial[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01};
    std::memcpy(reported.serialNumber, serial, 16);
    std::memcpy(reported.hardwareVersion, "HW-2.3.4-REV-B-X", 16);  // fills its field to the brim

    const DeviceInfo r = MakeUpdateRecord(31188, &reported);
    EXPECT_EQ(std::memcmp(r.serialNumber, serial, 16), 0);
    // The hardware text has no terminator, so it must be carried as 16 raw bytes rather than as a
    // string.
    EXPECT_EQ(std::memcmp(r.hardwareVersion, "HW-2.3.4-REV-B-X", 16), 0);
    // The rest is the fresh record, nothing else carried over.
    DeviceInfo fresh = MakeUpdateRecord(31188, nullptr);
    std::memcpy(fresh.serialNumber, serial, 16);
    std::memcpy(fresh.hardwareVersion, "HW-2.3.4-REV-B-X", 16);
    EXPECT_EQ(std::memcmp(r.Bytes(), fresh.Bytes(), DeviceInfo::kSize), 0);
}

TEST(UpdateRecordTest, ErasedOrEmptyIdentityFallsBackToDefaults) {
    DeviceInfo erased;
    std::memset(static_cast<void*>(&erased), 0xFF, sizeof erased);
    DeviceInfo empty;  // all zero
    // An all-0xFF record and an all-zero one both count as no identity, so neither a serial nor a
    // hardware version may reach the result.
    for (const DeviceInfo* reported : {&erased, &empty}) {
        const DeviceInfo r = MakeUpdateRecord(100, reported);
        const DeviceInfo fresh = MakeUpdateRecord(100, nullptr);
        EXPECT_EQ(std::memcmp(r.Bytes(), fresh.Bytes(), DeviceInfo::kSize), 0);
    }
}

TEST(UpdateRecordTest, OnlyAWholeUnerasedRecordIsValid) {
    DeviceInfo record;
    record.tag = 128;
    EXPECT_TRUE(IsValidReportedRecord(record, 1024));
    // The length must reach 1024. Longer replies pass, and shorter ones, down to 0, fail.
    EXPECT_TRUE(IsValidReportedRecord(record, 1025)) << "a stray character after the text";
    EXPECT_FALSE(IsValidReportedRecord(record, 1023));
    EXPECT_FALSE(IsValidReportedRecord(record, 0));
    record.tag = 0xFFFFFFFFu;
    EXPECT_FALSE(IsValidReportedRecord(record, 1024)) << "erased flash";
}

}  // namespace
