#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Parses the data port's sample blocks: a 32-bit byte count and a 32-bit
// value (each sent as two little-endian words, low word first), then
// byte count / 2 little-endian 16-bit samples. The state survives between
// calls, so a block may arrive in any number of pieces, even split inside a
// word. There is no resynchronisation: data that break the format are read
// as blocks all the same, and a byte count of 0 or 1 still makes the next
// word a sample.
class SampleBlockParser {
public:
    // Parses `size` bytes and appends every sample word to `samples`.
    // Returns the number of whole words consumed.
    size_t Feed(const uint8_t* bytes, size_t size, std::vector<int>& samples);

    // Back to "expecting a block head"; the sample index is kept.
    void Reset();

    int State() const { return m_state; }
    int32_t ByteCountLeft() const { return m_byte_count; }
    // The value field of the latest block head.
    int64_t Value() const { return m_value; }

private:
    void Word(unsigned w, std::vector<int>& samples);

    int m_state = 0;  // 0,1 byte count words; 2,3 value words; 4 samples
    int32_t m_byte_count = 0;
    int64_t m_value = 0;
    bool m_has_low = false;  // a word's first byte is waiting for its second
    uint8_t m_low = 0;
};
