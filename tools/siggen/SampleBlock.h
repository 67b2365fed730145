#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace siggen {

// One block as a device data port sends it: u32 byte count, u32 value and
// the u16 samples, all little-endian, blocks back to back.
struct SampleBlock {
    std::uint32_t value = 0;
    std::vector<std::uint16_t> samples;
};

// The bytes of one block.
void AppendBlockBytes(std::uint32_t value, const std::uint16_t* samples, std::size_t count,
                      std::vector<std::uint8_t>& out);

// Splits a byte stream back into blocks. Stops at the first block that is
// incomplete; consumed tells how many bytes the whole blocks took (the rest
// can be kept for the next call).
std::vector<SampleBlock> ParseBlocks(const std::vector<std::uint8_t>& bytes,
                                     std::size_t* consumed = nullptr);

}  // namespace siggen
