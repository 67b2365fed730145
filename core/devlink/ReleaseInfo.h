#pragma once

#include <cstdint>

// The release this build belongs to, shared by both programs and the program
// update, so it lives in the device link they all reach: the firmware update
// program writes the date and version text into the device-information record
// and shows the number and date as the carried image's; the main program
// compares a device's build date with the date and offers updates newer than
// the number.
namespace release {

// Release number, the release date as yyyymmdd.
constexpr std::int32_t kNumber = 20240804;
// Build date as the device record stores it (firmwareBuildDate).
constexpr char kBuildDate[] = "2024.08.04";
// Version text (softwareVersion of the record).
constexpr char kVersionText[] = "1.2.1.0";

// File name of the firmware update program; both programs are installed in
// one folder, so the main program starts it from its own folder.
constexpr char kUpdateProgramName[] = "ZerirovEdaviz";

}  // namespace release
