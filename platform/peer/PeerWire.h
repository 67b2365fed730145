#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The wire form of the peer link: a TCP stream of frames, each a 4-byte
// big-endian body length and the body, whose first byte is the frame's kind.
// Both ends (the link and whatever service answers it) speak this.
namespace peerwire {

enum Kind : std::uint8_t {
    kHello = 1,    // client -> service: the connection password
    kWelcome = 2,  // service -> client: password accepted
    kRefused = 3,  // service -> client: password refused; the service closes
    kData = 4,     // either way: one application message
    kPing = 5,     // either way: answered with kPong
    kPong = 6,
};

// Largest payload of one frame; a longer announced frame ends the link.
constexpr std::size_t kMaxPayload = 1 << 20;

std::vector<std::uint8_t> Encode(Kind kind, const std::uint8_t* payload, std::size_t length);

struct Frame {
    std::uint8_t kind = 0;
    std::vector<std::uint8_t> payload;
};

// Cuts frames out of received bytes fed in any pieces.
class FrameReader {
public:
    enum class Result { kNeedMore, kFrame, kTooLong };

    void Feed(const std::uint8_t* bytes, std::size_t length);
    // The next whole frame into `out`; kTooLong when a frame announces more
    // than kMaxPayload (or nothing at all): the stream can't be trusted after.
    Result Next(Frame& out);

private:
    std::vector<std::uint8_t> m_pending;
    std::size_t m_start = 0;
};

}  // namespace peerwire
