#pragma once

#include "DeviceInfo.h"

#include <cstdint>

// The device-information record written after the image: zero-filled, tag 128,
// the carried release's build date and version text, "1.0.0.0" for the boot
// loader, firmware and hardware versions, device type "WPC1.2.4" and the
// image size.
//
// When the device reported a valid record before the update (`reported` not
// null), its serial number and hardware version are kept, so an update never
// wipes a device's identity; an erased (all 0xFF) serial number or an empty or
// erased hardware version is not carried over.
DeviceInfo MakeUpdateRecord(std::uint32_t imageSize, const DeviceInfo* reported);

// Whether a record decoded from a reply of `decodedLength` bytes can lend its
// identity to MakeUpdateRecord: the whole record arrived and it is not erased
// flash.
bool IsValidReportedRecord(const DeviceInfo& record, int decodedLength);
