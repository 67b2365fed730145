#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace siggen {

// Wraps a sample stream into device blocks with the value each port puts
// in the head. Keeps its state between calls, so a stream can be encoded
// piece by piece exactly as one long call would.
class BlockEncoder {
public:
    enum class Stamp {
        // ASK port: a block counter, first block 0.
        Counter,
        // FSK port: the device's millisecond clock at the end of the block's
        // last sample. Each FSK sample lasts its own value in 60 MHz ticks,
        // so the clock is the running tick sum / 60000, 0 at StartCapture.
        MillisecondClock,
    };

    explicit BlockEncoder(Stamp stamp);

    // Appends count samples as blocks of at most samplesPerBlock (>= 1).
    void Encode(const std::uint16_t* samples, std::size_t count, std::size_t samplesPerBlock,
                std::vector<std::uint8_t>& out);
    std::vector<std::uint8_t> Encode(const std::vector<std::uint16_t>& samples,
                                     std::size_t samplesPerBlock = 256);

    // Back to the state of a fresh capture (counter 0, clock 0).
    void Reset();

    // 60 MHz ticks covered so far (the sum of the samples) and blocks made.
    std::uint64_t Ticks() const { return m_ticks; }
    std::uint32_t BlocksSent() const { return m_blocks; }

private:
    Stamp m_stamp;
    std::uint32_t m_blocks = 0;
    std::uint64_t m_ticks = 0;
};

}  // namespace siggen
