/*
 * Builds the record written after an image from fixed texts, the release constants and the image
 * size. It can copy identity fields from a record the device reported, and it judges whether such
 * a record may be used.
 */
#include "UpdateRecord.h"

#include "ReleaseInfo.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint32_t kRecordTag = 128;
constexpr char kDefaultVersion[] = "1.0.0.0";
constexpr char kDeviceType[] = "WPC1.2.4";

// Erased flash reads back as 0xFF, so an all-0xFF field holds nothing worth keeping.
bool AllErased(const unsigned char* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](unsigned char b) { return b == 0xFF; });
}
}  // namespace

DeviceInfo MakeUpdateRecord(std::uint32_t imageSize, const DeviceInfo* reported) {
    // Zero-filling means any field not set below, and any text shorter than its field, ends in
    // zeros.
    DeviceInfo record;  // zero-filled
    record.tag = kRecordTag;
    DeviceInfo::SetText(record.firmwareBuildDate, release::kBuildDate);
    DeviceInfo::SetText(record.bootLoaderVersion, kDefaultVersion);
    DeviceInfo::SetText(record.firewareVersion, kDefaultVersion);
    DeviceInfo::SetText(record.hardwareVersion, kDefaultVersion);
    DeviceInfo::SetText(record.deviceType, kDeviceType);
    DeviceInfo::SetText(record.softwareVersion, release::kVersionText);
    record.imageSize = imageSize;

    if (reported) {
        if (!AllErased(reported->serialNumber, DeviceInfo::kSerialBytes)) {
            std::memcpy(record.serialNumber, reported->serialNumber, sizeof record.serialNumber);
        }
        const std::string hardware = DeviceInfo::Text(reported->hardwareVersion);
        if (!hardware.empty() && static_cast<unsigned char>(hardware[0]) != 0xFF) {
            // Byte for byte: a text may fill its field without a terminator.
            std::memcpy(record.hardwareVersion, reported->hardwareVersion,
                        sizeof record.hardwareVersion);
        }
    }
    return record;
}

bool IsValidReportedRecord(const DeviceInfo& record, int decodedLength) {
    // Both tests matter. A short decode leaves the record's tail zero-filled, and a tag of all
    // ones is erased flash. For example, a decode shorter than kSize fails even when its tag looks
    // valid.
    return decodedLength >= DeviceInfo::kSize && record.tag != 0xFFFFFFFFu;
}
