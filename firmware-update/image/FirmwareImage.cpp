/*
 * Turns the blob generated at build time into a view that does not own it, after checking the
 * declared size and the reserved header bytes; the word sum is recomputed only on request. The
 * carried image is parsed once, on first use, and a broken blob ends the process.
 */
#include "FirmwareImage.h"

#include "FirmwareImageBlob.h"
#include "WordSum.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Little-endian whatever the host's order: bytes 10 00 00 00 read as 16.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}
}  // namespace

const FirmwareImage& FirmwareImage::Carried() {
    // A function-local static is initialised once, on the first call, even when threads race to
    // it.
    static const FirmwareImage image = [] {
        FirmwareImage parsed;
        std::string error;
        if (!Parse(kFirmwareImageBlob, kFirmwareImageBlobSize, kFirmwareImageIsTest, parsed,
                   &error)) {
            std::fprintf(stderr, "carried firmware image is broken: %s\n", error.c_str());
            std::abort();
        }
        return parsed;
    }();
    return image;
}

bool FirmwareImage::Parse(const std::uint8_t* blob, std::size_t length, bool isTestImage,
                          FirmwareImage& out, std::string* error) {
    if (!blob || length < kHeaderSize) {
        SetError(error, "shorter than the image header");
        return false;
    }
    const std::uint32_t size = ReadU32(blob);
    if (size == 0) {
        SetError(error, "image size is 0");
        return false;
    }
    // length - kHeaderSize cannot wrap, since the check above ensured length >= kHeaderSize; for
    // example, a 20-byte blob allows a size of at most 4.
    if (size > length - kHeaderSize) {
        SetError(error, "image size exceeds the bytes that follow the header");
        return false;
    }
    for (std::size_t i = 8; i < kHeaderSize; ++i) {
        if (blob[i] != 0) {
            SetError(error, "reserved header bytes are not zero");
            return false;
        }
    }
    // Fields are set only after all checks pass.
    out.m_blob = blob;
    out.m_size = size;
    out.m_storedSum = ReadU32(blob + 4);
    out.m_isTestImage = isTestImage;
    return true;
}

// Covers only the Size() bytes after the header; any blob bytes past them are ignored. A mismatch
// with StoredSum means the image bytes do not match their header.
std::uint32_t FirmwareImage::ComputedSum() const { return WordSum(Bytes(), m_size); }
