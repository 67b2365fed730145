/*
 * Collects bytes across Feed calls in m_partial and emits a frame at each closing zero. The one
 * exception is the byte after a PacketRate command, which is kept as data.
 */
#include "CommandSplitter.h"

#include "DeviceCommand.h"

void CommandSplitter::Feed(const std::uint8_t* bytes, std::size_t count,
                           std::vector<std::vector<std::uint8_t>>& frames) {
    const std::uint8_t packetRate = CommandByte(DeviceCommand::PacketRate);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        // This is computed before the push, so it is true only for the byte right after
        // PacketRate. In 0x31, 0x00, 0x00 the first zero is kept and the second closes the frame.
        const bool rawByte = m_partial.size() == 1 && m_partial[0] == packetRate;
        if (m_partial.empty() && b == 0) continue;
        m_partial.push_back(b);
        if (b == 0 && !rawByte) {
            frames.push_back(std::move(m_partial));
            m_partial.clear();
        } else if (m_partial.size() >= kMaxFrame) {
            m_dropped += m_partial.size();
            m_partial.clear();
        }
    }
}
