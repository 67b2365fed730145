#pragma once

#include "AskPacket.h"

#include <cstdint>
#include <random>
#include <vector>

namespace siggen {

// Turns receiver packets into ASK envelope samples (differential bi-phase:
// a transition at every bit start, one more mid-cell for a ONE). Every
// packet starts and ends at its idle level, so packets and idle stretches
// concatenate into one continuous stream. Not thread-safe; one per thread.
class AskGenerator {
public:
    // The seed fixes the noise, so a stream can be reproduced exactly.
    explicit AskGenerator(std::uint32_t seed = 1);

    // Samples of one packet: lead idle, preamble, bytes, return to idle,
    // trail idle.
    std::vector<std::uint16_t> Generate(const AskPacket& packet);
    void Append(const AskPacket& packet, std::vector<std::uint16_t>& out);

    // Any bit sequence with the packet's levels and timing; the packet's
    // bytes and preamble are ignored (for malformed frames, e.g. a bad
    // parity or a missing stop bit).
    void AppendBits(const std::vector<bool>& bits, const AskPacket& shape,
                    std::vector<std::uint16_t>& out);

    // count samples at a steady level, with the given noise.
    void AppendIdle(std::size_t count, int level, double noise,
                    std::vector<std::uint16_t>& out);

    // The bits a packet sends: preamble ONEs and the framed bytes.
    static std::vector<bool> PacketBits(const AskPacket& packet);

private:
    std::uint16_t Sample(double value, double noise);

    std::mt19937 m_random;
};

}  // namespace siggen
