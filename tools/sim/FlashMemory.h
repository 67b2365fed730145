#pragma once

#include <cstdint>
#include <vector>

// The boot loader's view of the application flash: erased for a size, then
// written in blocks at their addresses, then checked against a word sum.
// Keeps what was written so tests can compare it with the image sent.
class FlashMemory {
public:
    static constexpr std::uint32_t kBase = 0x08020000;
    // Application area of the part; larger erase requests are refused.
    static constexpr std::uint32_t kCapacity = 384 * 1024;
    static constexpr std::uint32_t kMaxBlock = 512;

    // Erases size bytes from the base (to 0xFF). False for 0 or too large.
    bool Erase(std::uint32_t size);
    // Writes a block of at most kMaxBlock bytes at address; false when it
    // lies outside the erased area, or nothing is erased.
    bool Write(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    // True when base is kBase, size fits the erased area and the sum modulo
    // 2^32 of the first size / 4 little-endian words equals sum.
    bool Verify(std::uint32_t base, std::uint32_t size, std::uint32_t sum) const;

    // The erased area as it stands (empty before the first erase).
    const std::vector<std::uint8_t>& Contents() const { return m_contents; }
    // The bytes of the blocks written, up to the highest written address.
    std::vector<std::uint8_t> WrittenImage() const;
    int BlocksWritten() const { return m_blocks; }

    static std::uint32_t WordSum(const std::uint8_t* bytes, std::uint32_t size);

private:
    std::vector<std::uint8_t> m_contents;
    std::uint32_t m_highWater = 0;
    int m_blocks = 0;
};
