/*
 * Fills, clears and reads the record as raw bytes; text fields are read and written bounded by
 * their width.
 */
#include "DeviceInfo.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record's integers are stored little-endian");

void DeviceInfo::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void DeviceInfo::Assign(const void* bytes, std::size_t count) {
    Clear();
    if (!bytes) return;
    // A 1025-byte decode copies only the first 1024 bytes; shorter input leaves the tail zero from
    // Clear.
    std::memcpy(static_cast<void*>(this), bytes, count < sizeof(*this) ? count : sizeof(*this));
}

std::string DeviceInfo::TextOf(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

void DeviceInfo::SetTextOf(char* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    if (width == 0) return;
    // Keeps one zero byte: readers that stop at the terminator find it in the field.
    const std::size_t n = text.size() < width - 1 ? text.size() : width - 1;
    // Example: width 16 and a 20-character text copy 15 bytes, leaving byte 15 zero.
    std::memcpy(field, text.data(), n);
}
