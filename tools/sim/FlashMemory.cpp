/*
 * Models the flash as a byte vector that Erase sizes, Write fills at offsets from kBase, and
 * Verify checks with WordSum. Erase also resets the high-water mark and the block count, so writes
 * only succeed after an erase.
 */
#include "FlashMemory.h"

#include <algorithm>

bool FlashMemory::Erase(std::uint32_t size) {
    if (size == 0 || size > kCapacity) return false;
    m_contents.assign(size, 0xFF);
    m_highWater = 0;
    m_blocks = 0;
    return true;
}

bool FlashMemory::Write(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > kMaxBlock || address < kBase) return false;
    const std::uint64_t offset = address - kBase;
    // The 64-bit offset keeps offset plus size from wrapping. Before any erase the vector is
    // empty, so every write fails.
    if (offset + bytes.size() > m_contents.size()) return false;
    std::copy(bytes.begin(), bytes.end(), m_contents.begin() + static_cast<std::ptrdiff_t>(offset));
    // The high-water mark only rises, so WrittenImage ends at the furthest byte written, even if
    // that write was out of order.
    m_highWater = std::max<std::uint32_t>(m_highWater, static_cast<std::uint32_t>(offset + bytes.size()));
    ++m_blocks;
    return true;
}

bool FlashMemory::Verify(std::uint32_t base, std::uint32_t size, std::uint32_t sum) const {
    if (base != kBase || size == 0 || size > m_contents.size()) return false;
    return WordSum(m_contents.data(), size) == sum;
}

std::vector<std::uint8_t> FlashMemory::WrittenImage() const {
    return std::vector<std::uint8_t>(m_contents.begin(), m_contents.begin() + m_highWater);
}

std::uint32_t FlashMemory::WordSum(const std::uint8_t* bytes, std::uint32_t size) {
    std::uint32_t sum = 0;
    // Only whole words count: a size of 10 sums bytes 0 to 7 and ignores the last two.
    for (std::uint32_t i = 0; i + 4 <= size; i += 4) {
        sum += static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[i + 3]) << 24;
    }
    return sum;
}
