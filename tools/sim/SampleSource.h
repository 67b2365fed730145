#pragma once

#include "StreamTimeBase.h"

#include <cstdint>
#include <vector>

// Where the simulated device's two sample streams come from. Time is the
// signal time since the capture started, in 60 MHz ticks: an ASK sample
// lasts kAskSampleTicks, an FSK sample its own value.
// Used by the device thread only.
class SampleSource {
public:
    static constexpr std::uint64_t kAskSampleTicks = timebase::kAskSampleTicks;
    // The ASK envelope while no carrier is present, before noise.
    static constexpr int kNoCarrierLevel = 40;

    virtual ~SampleSource() = default;
    // Back to the start (a new capture).
    virtual void Restart() = 0;
    // Appends every sample not yet taken whose end lies at or before ticks.
    virtual void Take(std::uint64_t ticks, std::vector<std::uint16_t>& ask,
                      std::vector<std::uint16_t>& fsk) = 0;
    // Peak-to-peak ASK amplitude for what is generated from now on (the
    // device's DAC setting); sources that replay recordings ignore it.
    virtual void SetAskRange(int /*range*/) {}
};
