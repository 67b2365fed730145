#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Parses the FSK data port's blocks (u32 byte count, u32 value, u16 samples,
// little-endian) one 16-bit word at a time and stamps every sample with the
// absolute tick (60 MHz) at its end.
//
// The value of a block is the device's millisecond clock at the end of the
// block's last sample, so a block's samples are held until the block is
// complete and then stamped backwards from value x 60,000: the stamps do not
// depend on how the reads cut the stream. A block whose byte count is 0 or 1
// still takes one word as a sample. The parser never resynchronises: what
// follows the format is parsed by the same rules.
class FskBlockParser {
public:
    static constexpr int64_t kTicksPerMs = 60000;
    // A block larger than this (a garbled byte count) is passed on in pieces,
    // each continuing from the last stamp, so memory stays bounded.
    static constexpr size_t kMaxHeldSamples = 65536;

    // Back to the start of a block; the absolute tick becomes 0.
    void Reset();

    // sink(sample, endTick) for every sample of a block once it completes.
    template <class Sink>
    void Push(uint16_t word, Sink&& sink);

    int64_t AbsoluteTick() const { return m_tick; }
    void SetAbsoluteTick(int64_t tick) { m_tick = tick; }
    int State() const { return m_state; }

private:
    template <class Sink>
    void Release(bool stamped, Sink&& sink);

    int m_state = 0;
    int32_t m_byte_count = 0;
    int64_t m_value = 0;
    int64_t m_tick = 0;
    std::vector<uint16_t> m_held;
};

template <class Sink>
void FskBlockParser::Push(uint16_t word, Sink&& sink)
{
    switch (m_state) {
    case 0:
        m_byte_count = static_cast<int32_t>(word);
        m_state = 1;
        break;
    case 1:
        m_byte_count = static_cast<int32_t>(
            static_cast<uint32_t>(m_byte_count) + (static_cast<uint32_t>(word) << 16));
        m_state = 2;
        break;
    case 2:
        m_value = word;
        m_state = 3;
        break;
    case 3:
        // The device's clock is a signed 32-bit millisecond count.
        m_value = static_cast<int32_t>(static_cast<uint32_t>(m_value) +
                                       (static_cast<uint32_t>(word) << 16));
        m_state = 4;
        break;
    default:
        m_held.push_back(word);
        m_byte_count -= 2;
        if (m_byte_count <= 0) {
            Release(true, sink);
            m_state = 0;
        } else if (m_held.size() >= kMaxHeldSamples) {
            Release(false, sink);
        }
        break;
    }
}

template <class Sink>
void FskBlockParser::Release(bool stamped, Sink&& sink)
{
    if (stamped) {
        int64_t sum = 0;
        for (uint16_t s : m_held)
            sum += s;
        m_tick = m_value * kTicksPerMs - sum;
    }
    for (uint16_t s : m_held) {
        m_tick += s;
        sink(s, m_tick);
    }
    m_held.clear();
}
