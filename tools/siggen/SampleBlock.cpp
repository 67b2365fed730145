/*
 * Writes and reads the little-endian block stream of a device data port. AppendBlockBytes emits a
 * byte count, a value and the samples. ParseBlocks walks that stream back block by block and stops
 * at the first header or body that is incomplete or has an odd count.
 */
#include "SampleBlock.h"

namespace siggen {

namespace {

void PutU16(std::uint16_t v, std::vector<std::uint8_t>& out) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::uint32_t v, std::vector<std::uint8_t>& out) {
    PutU16(static_cast<std::uint16_t>(v & 0xFFFF), out);
    PutU16(static_cast<std::uint16_t>(v >> 16), out);
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

void AppendBlockBytes(std::uint32_t value, const std::uint16_t* samples, std::size_t count,
                      std::vector<std::uint8_t>& out) {
    // The count is in bytes, two per sample, so 100 samples are announced as 200.
    PutU32(static_cast<std::uint32_t>(2 * count), out);
    PutU32(value, out);
    for (std::size_t i = 0; i < count; ++i) PutU16(samples[i], out);
}

std::vector<SampleBlock> ParseBlocks(const std::vector<std::uint8_t>& bytes, std::size_t* consumed) {
    std::vector<SampleBlock> blocks;
    std::size_t at = 0;
    // Eight bytes are needed for the count and the value. The subtraction cannot underflow because
    // at never passes bytes.size().
    while (bytes.size() - at >= 8) {
        const std::uint32_t byteCount = GetU32(bytes, at);
        // An odd count cannot hold whole u16 samples. Subtracting on the left, rather than adding
        // to at, keeps a huge count from overflowing the check.
        if (byteCount % 2 != 0 || bytes.size() - at - 8 < byteCount) break;
        SampleBlock block;
        block.value = GetU32(bytes, at + 4);
        block.samples.reserve(byteCount / 2);
        for (std::size_t i = 0; i < byteCount; i += 2) {
            const std::size_t p = at + 8 + i;
            block.samples.push_back(static_cast<std::uint16_t>(bytes[p] | bytes[p + 1] << 8));
        }
        blocks.push_back(std::move(block));
        at += 8 + byteCount;
    }
    // consumed ends at the start of the first block left unparsed.
    if (consumed) *consumed = at;
    return blocks;
}

}  // namespace siggen
