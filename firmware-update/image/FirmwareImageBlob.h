#pragma once

#include <cstddef>

// Generated at build time (see firmware-update/CMakeLists.txt): the carried
// image as header and bytes, exactly as FirmwareImage::Parse reads it.
extern const unsigned char kFirmwareImageBlob[];
extern const std::size_t kFirmwareImageBlobSize;
// True when the build had no image file and generated a test image instead.
extern const bool kFirmwareImageIsTest;
