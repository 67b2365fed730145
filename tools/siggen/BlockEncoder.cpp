/*
 * Cuts a sample stream into blocks and hands each one, with the value for its head, to
 * AppendBlockBytes. The block count and the running tick sum live in the encoder, so several
 * Encode calls on one stream give the same bytes as one call. Reset starts a fresh capture.
 */
#include "BlockEncoder.h"

#include "SampleBlock.h"
#include "StreamTimeBase.h"

#include <algorithm>

namespace siggen {

BlockEncoder::BlockEncoder(Stamp stamp) : m_stamp(stamp) {}

void BlockEncoder::Reset() {
    m_blocks = 0;
    m_ticks = 0;
}

void BlockEncoder::Encode(const std::uint16_t* samples, std::size_t count,
                          std::size_t samplesPerBlock, std::vector<std::uint8_t>& out) {
    // A block size of 0 is taken as 1, so the loop always advances.
    samplesPerBlock = std::max<std::size_t>(samplesPerBlock, 1);
    // One reservation for the whole call; per-block ones would defeat the
    // vector's growth and copy the stream over and over.
    out.reserve(out.size() + 2 * count + 8 * ((count + samplesPerBlock - 1) / samplesPerBlock));
    for (std::size_t at = 0; at < count; at += samplesPerBlock) {
        const std::size_t n = std::min(samplesPerBlock, count - at);
        for (std::size_t i = 0; i < n; ++i) m_ticks += samples[at + i];
        // A Counter stamp is the block's index before the increment. A clock stamp counts this
        // block's samples too: with 60000 ticks per ms, 120000 ticks gives 2.
        const std::uint32_t value = m_stamp == Stamp::Counter
                                        ? m_blocks
                                        : static_cast<std::uint32_t>(m_ticks / timebase::kTicksPerMs);
        AppendBlockBytes(value, samples + at, n, out);
        ++m_blocks;
    }
}

std::vector<std::uint8_t> BlockEncoder::Encode(const std::vector<std::uint16_t>& samples,
                                               std::size_t samplesPerBlock) {
    std::vector<std::uint8_t> out;
    Encode(samples.data(), samples.size(), samplesPerBlock, out);
    return out;
}

}  // namespace siggen
