#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Byte-level helpers for Qi packets, shared by both directions of the
// generator: message lengths by header, the XOR checksum, framing bits.
namespace siggen {

// Message length in bytes (without header and checksum) that a Qi header
// implies: 0x00-0x1F -> 1, 0x20-0x7F -> 2 + (H - 0x20) / 16,
// 0x80-0xDF -> 8 + (H - 0x80) / 8, 0xE0-0xFF -> 20 + (H - 0xE0) / 4.
std::size_t QiMessageLength(std::uint8_t header);

// XOR of every byte given (header and message).
std::uint8_t QiChecksum(const std::vector<std::uint8_t>& bytes);

// Header, the message padded with zeros or cut to the header's length, and
// the checksum. With badChecksum the checksum byte is inverted.
std::vector<std::uint8_t> QiPacketBytes(std::uint8_t header,
                                        const std::vector<std::uint8_t>& message,
                                        bool badChecksum = false);

// Which parity a byte's parity bit gives.
enum class Parity { Odd, Even };

// The 11 bits of one byte on air, in order: start 0, data least significant
// first, parity, stop 1. Odd parity makes the count of ONEs among data and
// parity odd (receiver packets); even parity makes the parity bit the XOR of
// the data bits (transmitter packets).
void AppendByteBits(std::uint8_t byte, Parity parity, std::vector<bool>& bits);

}  // namespace siggen
