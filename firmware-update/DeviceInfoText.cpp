/*
 * Builds the log box's text blocks about the firmware in the device's record and the firmware this
 * build carries.
 */
#include "DeviceInfoText.h"

#include "ReleaseInfo.h"

std::string CurrentInfoText(const DeviceInfo& record) {
    std::string text = "Current Info:\n";
    // A first version byte of 0xFF means erased flash, so no version text or build date is read
    // from the record.
    if (static_cast<unsigned char>(record.firewareVersion[0]) == 0xFF) {
        text += "Fireware Version:  none\n";
        return text;
    }
    text += "Fireware Version: " + DeviceInfo::Text(record.firewareVersion) + "\n";
    text += "Fireware BuildDate: " + DeviceInfo::Text(record.firmwareBuildDate) + "\n";
    return text;
}

std::string NewInfoText() {
    return std::string("\n\nNew Info:\nFireware Version: ") + std::to_string(release::kNumber) +
           "\nFireware BuildDate: " + release::kBuildDate + "\n";
}
