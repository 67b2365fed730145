/*
 * Checks the text built from a DeviceInfo record: both fields when they are set, only the version
 * with "none" when the record is all 0xFF, and fields with no terminator read only to their widths
 * (16 and 32 characters). It also checks the fixed text for the carried release.
 */
#include "DeviceInfoText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DeviceInfoTextTest, CurrentVersionsOrNoneForErasedFlash) {
    DeviceInfo record;
    DeviceInfo::SetText(record.firewareVersion, "1.0.0.0");
    DeviceInfo::SetText(record.firmwareBuildDate, "2023.01.02");
    EXPECT_EQ(CurrentInfoText(record),
              "Current Info:\nFireware Version: 1.0.0.0\nFireware BuildDate: 2023.01.02\n");

    // Every byte 0xFF, as in erased flash: the version reads as none and the build-date line is
    // left out entirely.
    std::memset(static_cast<void*>(&record), 0xFF, sizeof record);
    EXPECT_EQ(CurrentInfoText(record), "Current Info:\nFireware Version:  none\n");

    // Fields filled to the brim are read within their width only.
    std::memset(static_cast<void*>(&record), 'A', sizeof record);
    // With 'A' in every byte there is no terminator, so each field stops at its own width instead
    // of running into the next field.
    EXPECT_EQ(CurrentInfoText(record), "Current Info:\nFireware Version: " + std::string(16, 'A') +
                                           "\nFireware BuildDate: " + std::string(32, 'A') + "\n");
}

TEST(DeviceInfoTextTest, NewInfoShowsTheCarriedRelease) {
    EXPECT_EQ(NewInfoText(), "\n\nNew Info:\nFireware Version: 20240804\nFireware BuildDate: 2024.08.04\n");
}

}  // namespace
