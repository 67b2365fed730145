/*
 * Produces FSK period samples, each the ticks of 16 carrier cycles, for carrier, packets, response
 * patterns and carrier-off gaps. Carrier, packets and patterns all go through Emit;
 * AppendCarrierOff writes its fixed samples directly. The generator carries the drifting period,
 * elapsed ticks, the last sample's period and modulation, and the exact tick time across calls, so
 * successive calls form one stream.
 */
#include "FskGenerator.h"

#include "QiBytes.h"
#include "StreamTimeBase.h"

#include <algorithm>
#include <cmath>

namespace siggen {

namespace {
constexpr std::size_t kHalfBitSamples = 16;  // 256 carrier cycles
constexpr double kTicksPerSecond = static_cast<double>(timebase::kTicksPerSecond);
constexpr double kFskSampleTicksHz = static_cast<double>(timebase::kFskSampleTicksHz);
}  // namespace

FskGenerator::FskGenerator(const FskShape& shape, std::uint32_t seed) : m_random(seed) {
    SetShape(shape);
}

void FskGenerator::SetShape(const FskShape& shape) {
    // m_period is 0 only before the constructor's SetShape, so the first shape always sets it. A
    // new shape on the same frequency keeps the drift.
    const bool restart = m_period == 0.0 || shape.carrierHz != m_shape.carrierHz;
    m_shape = shape;
    if (restart) ResetCarrier();
}

void FskGenerator::ResetCarrier() {
    // A counter sees the true period; samples rounded alone see it rounded.
    m_period = m_shape.counterTicks ? kFskSampleTicksHz / m_shape.carrierHz : PeriodTicks(m_shape.carrierHz);
}

std::uint16_t FskGenerator::PeriodTicks(double hz) {
    // For example, 128000 Hz gives 960e6 / 128000 = 7500 ticks; the clamp keeps the value in
    // 1..65535.
    const double ticks = std::round(kFskSampleTicksHz / hz);
    return static_cast<std::uint16_t>(std::clamp(ticks, 1.0, 65535.0));
}

std::vector<bool> FskGenerator::PacketBits(const std::vector<std::uint8_t>& bytes) {
    std::vector<bool> bits;
    for (std::uint8_t b : bytes) AppendByteBits(b, Parity::Even, bits);
    return bits;
}

void FskGenerator::AppendCarrier(double milliseconds, std::vector<std::uint16_t>& out) {
    // The count is rounded up at the current, drifted period: 50 ms at 7500 ticks is 50 * 60e6 /
    // 1000 / 7500 = 400 samples.
    const double samples = std::ceil(milliseconds * kTicksPerSecond / 1000.0 / m_period);
    AppendCarrierSamples(static_cast<std::size_t>(std::max(samples, 0.0)), out);
}

void FskGenerator::AppendCarrierSamples(std::size_t count, std::vector<std::uint16_t>& out) {
    Emit(false, count, out);
}

void FskGenerator::AppendPacket(const std::vector<std::uint8_t>& bytes,
                                std::vector<std::uint16_t>& out) {
    AppendBits(PacketBits(bytes), out);
}

void FskGenerator::AppendResponse(std::uint8_t pattern, std::vector<std::uint16_t>& out) {
    std::vector<bool> bits;
    // Most significant bit first, with no start, parity or stop framing.
    for (int i = 7; i >= 0; --i) bits.push_back((pattern >> i) & 1);
    AppendBits(bits, out);
}

void FskGenerator::AppendBits(const std::vector<bool>& bits, std::vector<std::uint16_t>& out) {
    // Every bit begins by flipping the modulation, so the first bit always goes to modulated. A
    // ONE flips again after 16 samples, and a ZERO holds for 32.
    bool modulated = false;
    for (bool bit : bits) {
        modulated = !modulated;
        if (bit) {
            Emit(modulated, kHalfBitSamples, out);
            modulated = !modulated;
            Emit(modulated, kHalfBitSamples, out);
        } else {
            Emit(modulated, 2 * kHalfBitSamples, out);
        }
    }
    Emit(false, kTrailSamples, out);
}

void FskGenerator::AppendCarrierOff(double milliseconds, std::vector<std::uint16_t>& out) {
    const auto count = static_cast<std::size_t>(std::max(std::ceil(milliseconds), 0.0));
    out.insert(out.end(), count, kNoCarrierTicks);
    m_ticks += static_cast<std::uint64_t>(count) * kNoCarrierTicks;
    m_exact_ticks += static_cast<double>(count) * kNoCarrierTicks;
    // With no last period, the first sample after the gap gets no phase mixing.
    m_last_period = 0.0;
}

void FskGenerator::Emit(bool modulated, std::size_t count, std::vector<std::uint16_t>& out) {
    const double depth = m_shape.shorterWhenModulated ? -m_shape.depthTicks : m_shape.depthTicks;
    // The phase is a fraction of the 16 cycles: 4 gives 0.25.
    const double phase = std::clamp(m_shape.cyclePhase, 0, 15) / 16.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double period = m_period + (modulated ? depth : 0.0);
        double value = period;
        // The group that straddles a switch of the modulation.
        if (i == 0 && modulated != m_last_modulated && m_last_period > 0.0)
            value = phase * m_last_period + (1.0 - phase) * period;
        m_last_period = period;
        m_last_modulated = modulated;
        if (m_shape.noiseTicks > 0.0)
            value += std::normal_distribution<double>(0.0, m_shape.noiseTicks)(m_random);
        double whole = std::round(value);
        if (m_shape.counterTicks) {
            // Whole ticks between two boundaries; the fraction carries over.
            const double start = std::floor(m_exact_ticks);
            m_exact_ticks += value;
            // With exact time 0.6 and value 5485.71, the samples come out 5486, 5486, then 5485.
            whole = std::floor(m_exact_ticks) - start;
        }
        // m_ticks adds the clamped sample, which can differ from the exact time kept for
        // counterTicks.
        const auto sample = static_cast<std::uint16_t>(std::clamp(whole, 1.0, 65535.0));
        out.push_back(sample);
        m_ticks += sample;
        // The drift grows with each sample's own duration in seconds, so it accumulates over
        // signal time and across calls.
        m_period += m_shape.driftTicksPerSecond * sample / kTicksPerSecond;
    }
}

}  // namespace siggen
