#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A firmware image with its header, as both programs carry it (little-endian):
//
//   offset 0   u32  image size in bytes
//   offset 4   u32  word sum of the image (WordSum.h)
//   offset 8   8 zero bytes
//   offset 16  the image bytes, written to flash from kFlashBase unchanged
//
// The object only views bytes it does not own; the carried image lives for
// the whole process.
class FirmwareImage {
public:
    static constexpr std::uint32_t kFlashBase = 0x08020000;
    // The application area from kFlashBase: the device's flash above its
    // boot loader. No image larger than this can be the device's firmware.
    static constexpr std::uint32_t kApplicationAreaSize = 384u * 1024u;
    static constexpr std::size_t kHeaderSize = 16;

    // The image this build carries (a generated test image unless the build
    // was given one). Parsed once; a broken blob is a build fault and aborts.
    static const FirmwareImage& Carried();

    // Reads a header-and-image blob of `length` bytes. Returns false with a
    // reason in `error` (when given) if the blob is shorter than the header,
    // the size is 0 or more than the bytes that follow, or the reserved bytes
    // are not zero; `out` is then left alone. The stored sum is not checked
    // here, so a caller can report a mismatch itself.
    static bool Parse(const std::uint8_t* blob, std::size_t length, bool isTestImage,
                      FirmwareImage& out, std::string* error = nullptr);

    std::uint32_t Size() const { return m_size; }
    // The word sum stored in the header, as the main program sends it.
    std::uint32_t StoredSum() const { return m_storedSum; }
    // The word sum recomputed from the bytes.
    std::uint32_t ComputedSum() const;
    // The 16 header bytes, then Size() image bytes.
    const std::uint8_t* Header() const { return m_blob; }
    const std::uint8_t* Bytes() const { return m_blob + kHeaderSize; }
    // True for a generated test image, which is not device firmware.
    bool IsTestImage() const { return m_isTestImage; }

private:
    const std::uint8_t* m_blob = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_storedSum = 0;
    bool m_isTestImage = false;
};
