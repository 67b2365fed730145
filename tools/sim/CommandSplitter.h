#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts the bytes a port receives into command frames: the command byte, its
// Base64 argument and a zero byte. PacketRate (0x31) carries one raw byte,
// which may be anything, so that frame is always exactly three bytes. A zero
// byte on its own (line noise) makes no frame. Bytes may arrive in any
// pieces; an unfinished frame waits for the next call, and one that grows
// past kMaxFrame is dropped whole (garbage never stalls the port).
class CommandSplitter {
public:
    // Larger than the largest frame (WriteDeviceInfo, 1370 bytes).
    static constexpr std::size_t kMaxFrame = 4096;

    // Appends every frame completed by these bytes, zero byte included.
    void Feed(const std::uint8_t* bytes, std::size_t count,
              std::vector<std::vector<std::uint8_t>>& frames);
    // Bytes dropped because a frame grew too long.
    std::size_t DroppedBytes() const { return m_dropped; }

private:
    std::vector<std::uint8_t> m_partial;
    std::size_t m_dropped = 0;
};
