#pragma once

#include <cstdint>

// The device's time base, one for both data streams. The device counts a
// 60 MHz clock: an FSK sample is the length of 16 carrier cycles in ticks, an
// FSK block carries that clock in milliseconds, and the ASK envelope is
// sampled every 25 us. The decoders, the scopes and the simulated device all
// read time through these.
namespace timebase {

constexpr int64_t kTicksPerSecond = 60000000;
constexpr int64_t kTicksPerMs = kTicksPerSecond / 1000;
constexpr int64_t kTicksPerUs = kTicksPerSecond / 1000000;

// Carrier cycles one FSK sample spans: a sample of P ticks is a carrier of
// kFskSampleTicksHz / P Hz.
constexpr int64_t kCyclesPerFskSample = 16;
constexpr int64_t kFskSampleTicksHz = kTicksPerSecond * kCyclesPerFskSample;

// The ASK envelope's sample period.
constexpr int64_t kAskSampleUs = 25;
constexpr int64_t kAskSampleTicks = kAskSampleUs * kTicksPerUs;

// Whole microseconds of a tick count (truncated, as every stamp is).
constexpr int64_t TicksToUs(int64_t ticks) { return ticks / kTicksPerUs; }

// The carrier frequency an FSK sample of `periodTicks` stands for (truncated);
// 0 for a period of 0 or less.
constexpr int64_t CarrierHz(int64_t periodTicks) {
    return periodTicks > 0 ? kFskSampleTicksHz / periodTicks : 0;
}

}  // namespace timebase
