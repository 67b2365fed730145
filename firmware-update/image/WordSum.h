#pragma once

#include <cstddef>
#include <cstdint>

// Sum, modulo 2^32, of the little-endian 32-bit words of an image; the one to
// three bytes after the last whole word are left out, as the boot loader does.
inline std::uint32_t WordSum(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 4 <= length; i += 4) {
        sum += static_cast<std::uint32_t>(bytes[i]) |
               static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[i + 3]) << 24;
    }
    return sum;
}
