#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The 1024-byte device-information record, little-endian, exchanged with the
// device as Base64 and kept byte for byte. Texts are zero-terminated within
// their field when shorter than it; a device may fill a field to the brim, so
// texts are always read bounded by the field width.
struct DeviceInfo {
    static constexpr int kSize = 1024;
    static constexpr int kSerialBytes = 9;  // the binary serial number's used bytes

    std::uint32_t tag;                 // the firmware update program writes 128
    char firmwareBuildDate[32];        // as "2024.08.04"
    char bootLoaderVersion[16];
    char reserved1[16];                // carried along, never interpreted
    char firewareVersion[16];          // the firmware version (spelled so)
    char hardwareVersion[16];
    unsigned char serialNumber[16];    // first 9 bytes binary, rest unused
    char deviceType[16];               // as "WPC1.2.4"
    char reserved2[16];                // carried along, never interpreted
    char softwareVersion[16];
    unsigned char unused1[4];
    std::uint32_t imageSize;           // bytes of the firmware image last written
    unsigned char unused2[852];

    DeviceInfo() { Clear(); }

    void Clear();

    // Copies at most kSize bytes from `bytes`; the rest of the record is zeroed.
    void Assign(const void* bytes, std::size_t count);
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this); }

    // A text field up to its first zero byte, never beyond its width.
    template <std::size_t N>
    static std::string Text(const char (&field)[N]) { return TextOf(field, N); }
    // Writes `text` into a field, cut to width - 1 and zero-filled behind.
    template <std::size_t N>
    static void SetText(char (&field)[N], const std::string& text) { SetTextOf(field, N, text); }

    static std::string TextOf(const char* field, std::size_t width);
    static void SetTextOf(char* field, std::size_t width, const std::string& text);
};

static_assert(sizeof(DeviceInfo) == DeviceInfo::kSize, "device record is 1024 bytes");
static_assert(offsetof(DeviceInfo, firmwareBuildDate) == 4, "layout");
static_assert(offsetof(DeviceInfo, bootLoaderVersion) == 36, "layout");
static_assert(offsetof(DeviceInfo, firewareVersion) == 68, "layout");
static_assert(offsetof(DeviceInfo, serialNumber) == 100, "layout");
static_assert(offsetof(DeviceInfo, deviceType) == 116, "layout");
static_assert(offsetof(DeviceInfo, softwareVersion) == 148, "layout");
static_assert(offsetof(DeviceInfo, imageSize) == 168, "layout");
