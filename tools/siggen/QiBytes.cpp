/*
 * Builds Qi packets and turns their bytes into on-air bits. QiPacketBytes sizes the message from
 * the header with QiMessageLength and closes it with QiChecksum, and AppendByteBits frames each
 * byte with start, parity and stop bits.
 */
#include "QiBytes.h"

namespace siggen {

std::size_t QiMessageLength(std::uint8_t header) {
    if (header < 0x20) return 1;
    // Integer division groups headers into steps, so header 0x31 gives 2 + 17 / 16 = 3 message
    // bytes.
    if (header < 0x80) return 2 + (header - 0x20) / 16;
    if (header < 0xE0) return 8 + (header - 0x80) / 8;
    return 20 + (header - 0xE0) / 4;
}

std::uint8_t QiChecksum(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum ^= b;
    return sum;
}

std::vector<std::uint8_t> QiPacketBytes(std::uint8_t header,
                                        const std::vector<std::uint8_t>& message,
                                        bool badChecksum) {
    std::vector<std::uint8_t> bytes;
    bytes.push_back(header);
    const std::size_t length = QiMessageLength(header);
    // A short message is padded with zeros, and bytes past the header's length are left out.
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(i < message.size() ? message[i] : 0);
    std::uint8_t sum = QiChecksum(bytes);
    // The checksum covers the header because bytes already holds it. Inverting always gives a
    // mismatch, since ~sum never equals sum.
    bytes.push_back(badChecksum ? static_cast<std::uint8_t>(~sum) : sum);
    return bytes;
}

void AppendByteBits(std::uint8_t byte, Parity parity, std::vector<bool>& bits) {
    bits.push_back(false);
    int ones = 0;
    for (int i = 0; i < 8; ++i) {
        bool bit = (byte >> i) & 1;
        ones += bit;
        bits.push_back(bit);
    }
    bool xorOfData = (ones & 1) != 0;
    bits.push_back(parity == Parity::Even ? xorOfData : !xorOfData);
    bits.push_back(true);
}

}  // namespace siggen
