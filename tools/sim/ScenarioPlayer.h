#pragma once

#include "AskGenerator.h"
#include "FskGenerator.h"
#include "SampleSource.h"
#include "Scenario.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// Plays a scenario as the two sample streams, step by step, generating only
// a step ahead of what is taken. At the end it loops, or stays without a
// carrier when the scenario doesn't loop.
//
// Without a carrier the FSK stream carries one 1 ms sample every
// millisecond and the ASK stream sits near zero (kNoCarrierLevel, with the
// scenario's noise); with a carrier and no packet the ASK stream sits at its
// idle level and the FSK stream at the operating period.
class ScenarioPlayer : public SampleSource {
public:
    static constexpr int kAskCentre = 2000;

    ScenarioPlayer(Scenario scenario, std::uint32_t seed);

    void Restart() override;
    void Take(std::uint64_t ticks, std::vector<std::uint16_t>& ask,
              std::vector<std::uint16_t>& fsk) override;
    void SetAskRange(int range) override;

    // Where a packet step (Ask, Fsk, Response) lies in the signal: from the
    // end of what preceded it to the end of its samples, in ticks since the
    // capture started.
    struct PacketSpan {
        std::size_t step = 0;
        std::uint64_t startTicks = 0;
        std::uint64_t endTicks = 0;
    };
    // The packet steps generated since the last Restart, in order. Any thread
    // may ask while the device thread plays.
    std::vector<PacketSpan> PacketSpans() const;

    // Idle and modulated ASK levels for a peak-to-peak range around kAskCentre.
    static int IdleLevel(int range);
    static int ModulatedLevel(int range);

private:
    void RunStep(const ScenarioStep& step);
    void CarrierOn(double hz, double drift);
    // Pads the lagging stream up to the other's end with what it idles on.
    void Align();
    void PadAsk(std::uint64_t untilTicks);
    void PadFsk(std::uint64_t untilTicks);

    Scenario m_scenario;
    std::uint32_t m_seed;
    siggen::AskGenerator m_ask;
    siggen::FskGenerator m_fsk;
    int m_range = 3000;
    bool m_carrier = false;
    std::size_t m_next = 0;     // next step to run
    bool m_finished = false;    // a non-looping scenario ran out
    std::uint64_t m_holdUntil = 0;  // a timed step lasts until then
    bool m_pingEnds = false;        // ... and turns the carrier off at its end
    std::uint64_t m_passStart = 0;  // ask + fsk ends when the pass began

    mutable std::mutex m_spanMutex;
    std::vector<PacketSpan> m_spans;

    std::deque<std::uint16_t> m_askQueue, m_fskQueue;
    std::uint64_t m_askEnd = 0, m_fskEnd = 0;            // end of what was generated
    std::uint64_t m_askTaken = 0, m_fskTaken = 0;        // end of what was taken
};
