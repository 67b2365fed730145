/*
 * Generates the simulated ASK and FSK streams from a Scenario on demand, keeping both aligned to
 * the same signal time. Take runs steps only until both generated ends reach the requested time,
 * then releases from two queues the samples that end by then. Timed steps set a hold that is
 * padded in slices, while packet steps append generator output at once. Align and the two pads
 * fill the lagging stream with idle, carrier or no-carrier samples, so each step starts at a
 * common time. Packet spans are kept under a mutex for readers on other threads.
 */
#include "ScenarioPlayer.h"

#include "StreamTimeBase.h"

#include <algorithm>

namespace {
constexpr double kTicksPerMs = static_cast<double>(timebase::kTicksPerMs);
// 100 ms of signal: the most that a hold or the finished state generates in one round.
constexpr std::uint64_t kSliceTicks = 100 * timebase::kTicksPerMs;
}

// Restart sets the generators' shapes and every counter, so the initialisers here only give the
// members a first value.
ScenarioPlayer::ScenarioPlayer(Scenario scenario, std::uint32_t seed)
    : m_scenario(std::move(scenario)), m_seed(seed), m_ask(seed), m_fsk(siggen::FskShape(), seed + 1) {
    Restart();
}

// A range of 3000 gives an idle level of 3500 and a modulated level of 500 around the centre 2000;
// the clamps keep both within 0..4095.
int ScenarioPlayer::IdleLevel(int range) { return std::min(kAskCentre + range / 2, 4095); }
int ScenarioPlayer::ModulatedLevel(int range) { return std::max(kAskCentre - range / 2, 0); }

// This only affects ASK samples generated after the call; samples already queued keep their
// levels.
void ScenarioPlayer::SetAskRange(int range) { m_range = std::clamp(range, 100, 4000); }

// Both generators are rebuilt from the seeds given at construction, with seed + 1 for FSK so the
// two generators never share a seed.
void ScenarioPlayer::Restart() {
    m_ask = siggen::AskGenerator(m_seed);
    siggen::FskShape shape;
    shape.carrierHz = m_scenario.startHz;
    shape.depthTicks = m_scenario.fskDepthTicks;
    shape.shorterWhenModulated = m_scenario.fskShorterWhenModulated;
    shape.noiseTicks = m_scenario.fskNoiseTicks;
    m_fsk = siggen::FskGenerator(shape, m_seed + 1);
    m_carrier = false;
    m_next = 0;
    m_finished = false;
    m_holdUntil = 0;
    m_pingEnds = false;
    m_passStart = 0;
    m_askQueue.clear();
    m_fskQueue.clear();
    m_askEnd = m_fskEnd = m_askTaken = m_fskTaken = 0;
    std::lock_guard<std::mutex> lock(m_spanMutex);
    m_spans.clear();
}

std::vector<ScenarioPlayer::PacketSpan> ScenarioPlayer::PacketSpans() const {
    std::lock_guard<std::mutex> lock(m_spanMutex);
    return m_spans;
}

void ScenarioPlayer::Take(std::uint64_t ticks, std::vector<std::uint16_t>& ask,
                          std::vector<std::uint16_t>& fsk) {
    // Each round either pads a hold or finished stretch or runs the next step, until both streams
    // reach ticks.
    while (m_askEnd < ticks || m_fskEnd < ticks) {
        const std::uint64_t end = std::max(m_askEnd, m_fskEnd);
        if (m_holdUntil > end || m_finished) {
            // Long stretches are made a slice at a time, so an hour of silence
            // never sits in memory at once.
            std::uint64_t until = end + kSliceTicks;
            // Once finished there is no hold to stop at, so slices continue without a carrier for
            // as long as time is asked for.
            if (!m_finished) until = std::min(until, m_holdUntil);
            const std::uint64_t before = m_askEnd + m_fskEnd;
            PadFsk(until);
            PadAsk(until);
            // The hold is over once reached, or once less than half a sample
            // of it is left (nothing more was made).
            if (!m_finished && (std::max(m_askEnd, m_fskEnd) >= m_holdUntil || m_askEnd + m_fskEnd == before)) {
                m_holdUntil = 0;
                // A ping ends with its carrier: the rest is padded without.
                if (m_pingEnds) m_carrier = m_pingEnds = false;
            }
            Align();
            continue;
        }
        // Past the last step, the player wraps to the first step or, for a non-looping scenario,
        // becomes finished.
        if (m_next >= m_scenario.steps.size()) {
            m_next = 0;
            // A pass that made no signal at all (only holds shorter than a
            // sample) would spin for ever: stay without a carrier instead.
            const bool idlePass = m_askEnd + m_fskEnd == m_passStart;
            m_passStart = m_askEnd + m_fskEnd;
            if (!m_scenario.loop || idlePass) {
                m_finished = true;
                m_carrier = false;
                continue;
            }
        }
        // m_next is advanced before RunStep, which records m_next - 1 as the step's index.
        RunStep(m_scenario.steps[m_next++]);
    }
    // An ASK sample is released only once its whole fixed duration ends by ticks.
    while (!m_askQueue.empty() && m_askTaken + kAskSampleTicks <= ticks) {
        ask.push_back(m_askQueue.front());
        m_askQueue.pop_front();
        m_askTaken += kAskSampleTicks;
    }
    // Each FSK value is its own duration, and samples leave in order, so one that ends after ticks
    // holds back the rest.
    while (!m_fskQueue.empty() && m_fskTaken + m_fskQueue.front() <= ticks) {
        m_fskTaken += m_fskQueue.front();
        fsk.push_back(m_fskQueue.front());
        m_fskQueue.pop_front();
    }
}

// hz 0 keeps the current frequency. Drift is always replaced, so packet steps set it to 0. The
// carrier is reset only when it changes from off to on.
void ScenarioPlayer::CarrierOn(double hz, double drift) {
    siggen::FskShape shape = m_fsk.Shape();
    const bool wasOff = !m_carrier;
    if (hz > 0) shape.carrierHz = hz;
    shape.driftTicksPerSecond = drift;
    m_fsk.SetShape(shape);
    if (wasOff) m_fsk.ResetCarrier();
    m_carrier = true;
}

void ScenarioPlayer::RunStep(const ScenarioStep& step) {
    using Kind = ScenarioStep::Kind;
    // Truncated to whole ticks.
    const auto ms = static_cast<std::uint64_t>(step.ms * kTicksPerMs);
    // Aligning first gives both streams the same start, which also becomes the packet span's
    // start.
    Align();
    const std::uint64_t start = std::max(m_askEnd, m_fskEnd);
    switch (step.kind) {
    case Kind::Carrier:
    case Kind::Ping:
        CarrierOn(step.hz, step.driftTicksPerSecond);
        m_holdUntil = start + ms;
        m_pingEnds = step.kind == Kind::Ping;
        // A zero-length ping leaves the carrier off at once: a hold ending at start is never
        // padded, so nothing else would clear it.
        if (m_pingEnds && ms == 0) m_carrier = m_pingEnds = false;
        return;
    case Kind::Off:
        m_carrier = false;
        m_holdUntil = start + ms;
        return;
    case Kind::Gap:
        m_holdUntil = start + ms;
        return;
    // A packet step switches the carrier on if it is off, at the step's hz when given. It
    // generates its samples at once and falls through to record a span.
    case Kind::Ask: {
        if (!m_carrier) CarrierOn(step.hz, 0);
        siggen::AskPacket p;
        p.bytes = step.bytes;
        p.preambleBits = step.preambleBits;
        p.bitRateDeviation = step.bitRateDeviation;
        p.idleLevel = IdleLevel(m_range);
        p.modulatedLevel = ModulatedLevel(m_range);
        p.noise = step.noise >= 0 ? step.noise : m_scenario.askNoise;
        p.riseSamples = step.riseSamples >= 0 ? step.riseSamples : m_scenario.askRiseSamples;
        p.leadSamples = 20;
        std::vector<std::uint16_t> samples;
        m_ask.Append(p, samples);
        m_askQueue.insert(m_askQueue.end(), samples.begin(), samples.end());
        m_askEnd += samples.size() * kAskSampleTicks;
        break;
    }
    case Kind::Fsk:
    case Kind::Response: {
        if (!m_carrier) CarrierOn(step.hz, 0);
        siggen::FskShape shape = m_fsk.Shape();
        // The step's own depth applies to this packet only; the shape's depth is restored
        // afterwards, so later packets use the scenario's default.
        const int saved = shape.depthTicks;
        if (step.depthTicks > 0) shape.depthTicks = step.depthTicks;
        m_fsk.SetShape(shape);
        std::vector<std::uint16_t> samples;
        if (step.kind == Kind::Fsk) m_fsk.AppendPacket(step.bytes, samples);
        else m_fsk.AppendResponse(step.pattern, samples);
        shape.depthTicks = saved;
        m_fsk.SetShape(shape);
        // The FSK end advances by the sum of the values, since each value is its duration in
        // ticks.
        for (std::uint16_t v : samples) m_fskEnd += v;
        m_fskQueue.insert(m_fskQueue.end(), samples.begin(), samples.end());
        break;
    }
    }
    {
        std::lock_guard<std::mutex> lock(m_spanMutex);
        // Timed steps returned earlier, so only packet steps get a span.
        m_spans.push_back({m_next - 1, start, std::max(m_askEnd, m_fskEnd)});
    }
    Align();
}

// Only the lagging stream is padded; equal ends do nothing.
void ScenarioPlayer::Align() {
    if (m_askEnd < m_fskEnd) PadAsk(m_fskEnd);
    if (m_fskEnd < m_askEnd) PadFsk(m_askEnd);
}

// Both pads round to the nearest whole sample, so the two streams never
// drift apart by more than half a sample and nothing accumulates.
void ScenarioPlayer::PadAsk(std::uint64_t untilTicks) {
    if (m_askEnd >= untilTicks) return;
    // Rounds to the nearest whole sample: a lag of 2.4 samples adds 2 and 2.6 adds 3, so the end
    // may pass untilTicks by up to half a sample.
    const std::size_t count = (untilTicks - m_askEnd + kAskSampleTicks / 2) / kAskSampleTicks;
    std::vector<std::uint16_t> samples;
    m_ask.AppendIdle(count, m_carrier ? IdleLevel(m_range) : kNoCarrierLevel, m_scenario.askNoise, samples);
    m_askQueue.insert(m_askQueue.end(), samples.begin(), samples.end());
    m_askEnd += count * kAskSampleTicks;
}

void ScenarioPlayer::PadFsk(std::uint64_t untilTicks) {
    if (m_fskEnd >= untilTicks) return;
    const std::uint64_t lag = untilTicks - m_fskEnd;
    std::vector<std::uint16_t> samples;
    if (m_carrier) {
        // With a carrier, the lag is filled with whole periods at the current frequency, rounded
        // to the nearest count; without one, with no-carrier samples of kNoCarrierTicks each,
        // rounded the same way.
        const std::uint64_t period = siggen::FskGenerator::PeriodTicks(m_fsk.Shape().carrierHz);
        m_fsk.AppendCarrierSamples((lag + period / 2) / period, samples);
    } else {
        const std::uint64_t off = siggen::FskGenerator::kNoCarrierTicks;
        m_fsk.AppendCarrierOff(static_cast<double>((lag + off / 2) / off), samples);
    }
    // The end follows the values actually generated rather than count × period.
    for (std::uint16_t v : samples) m_fskEnd += v;
    m_fskQueue.insert(m_fskQueue.end(), samples.begin(), samples.end());
}
