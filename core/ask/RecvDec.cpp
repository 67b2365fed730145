/*
 * Decodes an ASK bit stream one bit at a time with a state machine that assembles 11-bit bytes and
 * counts framing errors. It also checks the XOR checksum.
 */
#include "RecvDec.h"

void RecvDec::PushBit(int bit) {
    if (m_state == 1) {
        m_byte = 0;
        m_start_count += 1;
        // m_start_count is raised first, so the first two bits ever pushed stay in the start state
        // even if they are 0.
        m_state = (bit != 0 || m_start_count <= 2) ? 1 : 2;
    } else if (m_state >= 2 && m_state <= 9) {
        m_byte = static_cast<uint8_t>(m_byte | ((bit & 1) << (m_state - 2)));
        ++m_state;
    } else if (m_state == 10) {
        int ones = bit & 1;
        // The loop clears one set bit per turn, counting the parity bit plus the byte's ones.
        // Example: 0x03 with parity 1 gives 3 ones, which is odd and holds.
        for (uint8_t b = m_byte; b != 0; b = static_cast<uint8_t>(b & (b - 1)))
            ++ones;
        if (ones % 2 == 0)
            ++m_framing_errors;
        // Bytes past 255 are counted but not stored, so ChecksumOk then fails.
        if (m_byte_count < kMaxBytes)
            m_bytes[static_cast<size_t>(m_byte_count)] = m_byte;
        ++m_byte_count;
        m_state = 11;
    } else {
        if (bit == 0)
            ++m_framing_errors;
        m_state = 1;
    }
}

bool RecvDec::ChecksumOk() const {
    if (m_byte_count <= 2 || m_byte_count > kMaxBytes)
        return false;
    uint8_t x = 0;
    for (int i = 0; i + 1 < m_byte_count; ++i)
        x ^= m_bytes[static_cast<size_t>(i)];
    return x == m_bytes[static_cast<size_t>(m_byte_count - 1)];
}
