#include "AskGenerator.h"

#include "QiBytes.h"
#include "StreamTimeBase.h"

#include <algorithm>
#include <cmath>

namespace siggen {

namespace {

constexpr double kSamplesPerBit = 20.0;  // 2 kbit/s at 40 kHz sampling
constexpr int kMaxLevel = 4095;
constexpr double kMicrosecondsPerSample = static_cast<double>(timebase::kAskSampleUs);
// Sub-steps of the envelope low-pass per sample, and the time constants
// a packet's end waits for the filter to settle before its trailing idle.
constexpr int kLowPassSubSteps = 25;
constexpr double kLowPassSettle = 8.0;

struct Edge {
    double time;   // in samples from the start of this packet's output
    double delta;  // level change
};

}  // namespace

AskGenerator::AskGenerator(std::uint32_t seed) : m_random(seed) {}

std::vector<bool> AskGenerator::PacketBits(const AskPacket& packet) {
    std::vector<bool> bits(static_cast<std::size_t>(std::max(packet.preambleBits, 0)), true);
    for (std::uint8_t b : packet.bytes) AppendByteBits(b, Parity::Odd, bits);
    return bits;
}

std::vector<std::uint16_t> AskGenerator::Generate(const AskPacket& packet) {
    std::vector<std::uint16_t> out;
    Append(packet, out);
    return out;
}

void AskGenerator::Append(const AskPacket& packet, std::vector<std::uint16_t>& out) {
    AppendBits(PacketBits(packet), packet, out);
}

void AskGenerator::AppendBits(const std::vector<bool>& bits, const AskPacket& shape,
                              std::vector<std::uint16_t>& out) {
    const double period = kSamplesPerBit / (1.0 + shape.bitRateDeviation);
    const double swing = shape.modulatedLevel - shape.idleLevel;
    const double rise = std::max(shape.riseSamples, 0.0);
    // Edges into the modulated level come late and edges out of it early by
    // the same time, so the bit cells keep their centres.
    const double skew = (0.5 - shape.modulatedShare) * period / 2.0;

    std::vector<Edge> edges;
    double t = static_cast<double>(shape.leadSamples);
    bool atIdle = true;
    auto toggle = [&](double when) {
        edges.push_back({when + (atIdle ? skew : -skew), atIdle ? swing : -swing});
        atIdle = !atIdle;
    };
    for (bool bit : bits) {
        toggle(t);
        if (bit) toggle(t + period / 2.0);
        t += period;
    }
    if (!atIdle) toggle(t);
    const double last = edges.empty() ? t : std::max(t, edges.back().time);

    // The ideal envelope at time `now` (in samples; never decreasing from
    // call to call): the settled level plus the ramps still running.
    std::size_t settled = 0;
    double base = shape.idleLevel;
    auto ideal = [&](double now) {
        while (settled < edges.size() && edges[settled].time + rise <= now) {
            base += edges[settled].delta;
            ++settled;
        }
        double value = base;
        for (std::size_t k = settled; k < edges.size() && edges[k].time <= now; ++k) {
            // Only edges still ramping reach here, so rise > 0.
            value += edges[k].delta * (now - edges[k].time) / rise;
        }
        return value;
    };

    const double tau = std::max(shape.lowPassUs, 0.0) / kMicrosecondsPerSample;
    // The low-pass is stepped in fine sub-steps, each holding the envelope
    // of its middle: close to the exact response of a ramp or a step at any
    // point between two samples. It starts settled at the idle level, where
    // every packet starts.
    const double alpha = tau > 0.0 ? 1.0 - std::exp(-1.0 / (kLowPassSubSteps * tau)) : 1.0;
    double filtered = shape.idleLevel;
    const std::size_t total =
        static_cast<std::size_t>(std::ceil(last + rise + kLowPassSettle * tau)) + shape.trailSamples;
    for (std::size_t n = 0; n < total; ++n) {
        const double now = static_cast<double>(n);
        if (tau > 0.0) {
            for (int k = 0; k < kLowPassSubSteps; ++k)
                filtered += alpha * (ideal(now - 1.0 + (k + 0.5) / kLowPassSubSteps) - filtered);
        } else {
            filtered = ideal(now);
        }
        out.push_back(Sample(filtered, shape.noise));
    }
}

void AskGenerator::AppendIdle(std::size_t count, int level, double noise,
                              std::vector<std::uint16_t>& out) {
    for (std::size_t n = 0; n < count; ++n) out.push_back(Sample(level, noise));
}

std::uint16_t AskGenerator::Sample(double value, double noise) {
    if (noise > 0.0) value += std::normal_distribution<double>(0.0, noise)(m_random);
    long rounded = std::lround(value);
    return static_cast<std::uint16_t>(std::clamp<long>(rounded, 0, kMaxLevel));
}

}  // namespace siggen
