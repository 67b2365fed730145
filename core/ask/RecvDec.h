#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One candidate reading of an ASK packet's bit stream: assembles 11-bit
// bytes (start 0, eight data bits LSB first, odd parity, stop 1). The
// checksum decides; parity and stop bits that don't hold are counted, so
// that the decoder can tell a packet with a damaged bit from a misreading.
class RecvDec {
public:
    // Capacity of the byte list; later bytes are counted but not stored.
    static constexpr int kMaxBytes = 255;

    void PushBit(int bit);

    // More than two bytes, and the XOR of all but the last equals the last.
    bool ChecksumOk() const;

    int State() const { return m_state; }
    int ByteCount() const { return m_byte_count; }
    const uint8_t* Bytes() const { return m_bytes.data(); }
    uint8_t Byte(int i) const { return m_bytes[static_cast<size_t>(i)]; }
    int64_t StartCount() const { return m_start_count; }
    // Parity bits (odd parity over data and parity) and stop bits (1) that
    // don't hold.
    int FramingErrors() const { return m_framing_errors; }

private:
    int m_state = 1;  // 1 start; 2..9 data bit 0..7; 10 parity; 11 stop
    uint8_t m_byte = 0;
    std::array<uint8_t, kMaxBytes> m_bytes{};
    int m_byte_count = 0;
    // Bits seen while waiting for a start bit since the candidate was made;
    // never reset, so only the first start needs the preamble's ones.
    int64_t m_start_count = 0;
    int m_framing_errors = 0;
};
