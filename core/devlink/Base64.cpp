#include "Base64.h"

#include <array>
#include <cstdint>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of every byte; bytes outside the alphabet (and "=") give 0.
std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

const std::array<std::uint8_t, 256>& DecodeTable() {
    static const std::array<std::uint8_t, 256> table = MakeDecodeTable();
    return table;
}

}  // namespace

std::string Base64Encode(const unsigned char* bytes, int length) {
    std::string out;
    if (!bytes || length <= 0) return out;
    out.reserve(static_cast<size_t>((length + 2) / 3) * 4);
    int i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t w = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(w >> 18) & 63];
        out += kAlphabet[(w >> 12) & 63];
        out += kAlphabet[(w >> 6) & 63];
        out += kAlphabet[w & 63];
    }
    const int rest = length - i;
    if (rest > 0) {
        std::uint32_t w = std::uint32_t(bytes[i]) << 16;
        if (rest == 2) w |= std::uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[(w >> 18) & 63];
        out += kAlphabet[(w >> 12) & 63];
        out += rest == 2 ? kAlphabet[(w >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(const char* text, int length, int* decodedLength) {
    std::string out;
    if (decodedLength) *decodedLength = 0;
    // Shorter texts would make the padding look-behind read before the text.
    if (!text || length < 4) return out;

    int outLength = (length / 4) * 3;
    if (text[length - 1] == '=') --outLength;
    if (text[length - 2] == '=') --outLength;
    int pads = 0;
    for (int k = 1; k <= 3; ++k) {
        if (text[length - k] == '=') ++pads;
    }
    const int used = length - pads;

    const auto& table = DecodeTable();
    out.reserve(static_cast<size_t>(used) * 3 / 4 + 3);
    for (int g = 0; g < used; g += 4) {
        const int n = used - g < 4 ? used - g : 4;
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k) {
            w <<= 6;
            if (k < n) w |= table[static_cast<unsigned char>(text[g + k])];
        }
        // A full group gives three bytes, a short one a byte per character.
        const int produced = n == 4 ? 3 : n;
        for (int b = 0; b < produced; ++b) out += static_cast<char>((w >> (16 - 8 * b)) & 0xFF);
    }
    if (static_cast<int>(out.size()) > outLength) out.resize(static_cast<size_t>(outLength));
    // Step 1's count can exceed what the characters give only for odd padding
    // such as "A===", so the stored count follows the bytes actually returned.
    if (decodedLength) *decodedLength = static_cast<int>(out.size());
    return out;
}
