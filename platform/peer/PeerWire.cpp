/*
 * Builds and cuts the frames of the peer link's TCP stream. Encode writes the body length (payload
 * plus kind byte) big-endian ahead of the kind and payload. FrameReader keeps received bytes in
 * one buffer with a read offset: Feed appends, and Next hands out whole frames.
 */
#include "PeerWire.h"

#include <cstring>

namespace peerwire {

std::vector<std::uint8_t> Encode(Kind kind, const std::uint8_t* payload, std::size_t length) {
    // The body counts the kind byte, so a 3-byte payload gives body 4 and an 8-byte frame.
    const std::uint32_t body = static_cast<std::uint32_t>(length + 1);
    std::vector<std::uint8_t> frame(4 + body);
    frame[0] = static_cast<std::uint8_t>(body >> 24);
    frame[1] = static_cast<std::uint8_t>(body >> 16);
    frame[2] = static_cast<std::uint8_t>(body >> 8);
    frame[3] = static_cast<std::uint8_t>(body);
    frame[4] = kind;
    if (length) std::memcpy(frame.data() + 5, payload, length);
    return frame;
}

void FrameReader::Feed(const std::uint8_t* bytes, std::size_t length) {
    // Everything fed so far was already taken, so the buffer starts over instead of growing.
    if (m_start > 0 && m_start == m_pending.size()) {
        m_pending.clear();
        m_start = 0;
    }
    m_pending.insert(m_pending.end(), bytes, bytes + length);
}

FrameReader::Result FrameReader::Next(Frame& out) {
    const std::size_t available = m_pending.size() - m_start;
    if (available < 4) return Result::kNeedMore;
    const std::uint8_t* p = m_pending.data() + m_start;
    const std::uint32_t body = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                               (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    // A zero body lacks even the kind byte; the offset stays where it was in both cases.
    if (body == 0 || body > kMaxPayload + 1) return Result::kTooLong;
    if (available < 4 + std::size_t(body)) return Result::kNeedMore;
    out.kind = p[4];
    out.payload.assign(p + 5, p + 4 + body);
    m_start += 4 + body;
    // Keep the buffer from growing with what was already taken.
    if (m_start > 64 * 1024 && m_start * 2 > m_pending.size()) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    return Result::kFrame;
}

}  // namespace peerwire
