/*
 * Copies the carried firmware image into a fresh buffer for the write sequence, and decides
 * whether a build that carries the test image may write it, going by an environment variable.
 */
#include "CarriedImage.h"

#include "FirmwareImage.h"

#include <cstdlib>
#include <cstring>

const char kTestImageRefusal[] =
    "This build carries a test image, not device firmware: writing it would leave the device "
    "without working firmware.";

DataPtr LoadFirmwareImage(int& size) {
    const FirmwareImage& image = FirmwareImage::Carried();
    size = static_cast<int>(image.Size());
    auto buffer = std::make_shared<Data>(size);
    std::memcpy(buffer->Bytes(), image.Bytes(), static_cast<std::size_t>(size));
    buffer->length = size;
    return buffer;
}

bool MayWriteCarriedImage() {
    // Real firmware may always be written; the test image only when the variable holds exactly
    // "1", so an unset variable or any other value refuses.
    if (!FirmwareImage::Carried().IsTestImage()) return true;
    const char* allow = std::getenv(kAllowTestFirmwareVariable);
    return allow && std::strcmp(allow, "1") == 0;
}
