#pragma once

#include "FskShape.h"
#include "StreamTimeBase.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace siggen {

// Turns transmitter traffic into FSK period samples: bits of 512 carrier
// cycles (32 samples) in differential bi-phase (a transition at every bit
// start, one more at the half for a ONE), bytes framed start 0, data LSB
// first, even parity (the XOR of the data bits), stop 1, no preamble.
// Keeps the signal's time and drift across calls, so one generator makes one
// continuous stream. Not thread-safe.
class FskGenerator {
public:
    // Duration of the samples sent while no carrier is present: 1 ms each,
    // far outside any carrier band.
    static constexpr std::uint16_t kNoCarrierTicks = timebase::kTicksPerMs;
    // Unmodulated samples that close every burst.
    static constexpr std::size_t kTrailSamples = 64;

    explicit FskGenerator(const FskShape& shape = FskShape(), std::uint32_t seed = 1);

    const FskShape& Shape() const { return m_shape; }
    // A new shape; a new carrier frequency restarts the drift from there.
    void SetShape(const FskShape& shape);
    // Back to the shape's own frequency, dropping the drift so far (a carrier
    // that comes on again).
    void ResetCarrier();

    // The 16-cycle period of hz in ticks, rounded.
    static std::uint16_t PeriodTicks(double hz);

    // Unmodulated carrier for at least the given time (whole samples).
    void AppendCarrier(double milliseconds, std::vector<std::uint16_t>& out);
    void AppendCarrierSamples(std::size_t count, std::vector<std::uint16_t>& out);

    // A packet: header, message and checksum as given (QiPacketBytes builds
    // them), then kTrailSamples of carrier.
    void AppendPacket(const std::vector<std::uint8_t>& bytes, std::vector<std::uint16_t>& out);

    // A response pattern: its 8 bits, most significant first, then
    // kTrailSamples of carrier. ACK 0xFF, NAK 0x00, ND 0x55, ATN 0x33.
    void AppendResponse(std::uint8_t pattern, std::vector<std::uint16_t>& out);

    // Any bit sequence (for malformed frames), then kTrailSamples of carrier.
    void AppendBits(const std::vector<bool>& bits, std::vector<std::uint16_t>& out);

    // No carrier for at least the given time: one kNoCarrierTicks sample per
    // millisecond, rounded up.
    void AppendCarrierOff(double milliseconds, std::vector<std::uint16_t>& out);

    // Signal time produced so far, in 60 MHz ticks (the sum of all samples).
    std::uint64_t ElapsedTicks() const { return m_ticks; }

    // The bits a packet sends.
    static std::vector<bool> PacketBits(const std::vector<std::uint8_t>& bytes);

private:
    void Emit(bool modulated, std::size_t count, std::vector<std::uint16_t>& out);

    FskShape m_shape;
    std::mt19937 m_random;
    double m_period = 0.0;  // unmodulated period now, drift included
    std::uint64_t m_ticks = 0;
    // The last sample's period before noise, and whether it was modulated.
    double m_last_period = 0.0;
    bool m_last_modulated = false;
    // The signal's exact time in ticks, for counterTicks.
    double m_exact_ticks = 0.0;
};

}  // namespace siggen
