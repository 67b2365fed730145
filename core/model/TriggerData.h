#pragma once

#include "PulseRun.h"

#include <cstdint>
#include <vector>

// One captured burst: the envelope samples of one ASK packet or the carrier
// periods of one FSK packet. Filled completely by one producer thread, then
// shared read-only by shared pointer through queues, decoders, packet records
// and events (only the ASK packet loop rewrites m_samples/m_raw_samples
// before handing the burst on). A new burst is all zero and empty.
//
// Times are microseconds, but on different clocks: ASK counts envelope
// samples since the ASK port opened (25 us each), FSK the device's own clock.
// The event queue compares them as they stand. An FSK burst's times are
// those of its modulation (the packet's first and last bit edges); its
// samples reach further, over unmodulated carrier before and after.
struct TriggerData {
    // ASK: the burst's runs as the burst cutter found them. FSK: empty.
    std::vector<PulseRun> m_runs;
    // ASK: smoothed envelope samples. FSK: carrier periods, one per 16
    // carrier cycles, in ticks of 60 MHz.
    std::vector<int32_t> m_samples;
    // ASK: the cutter's samples kept before the second smoothing. FSK: empty.
    std::vector<int32_t> m_raw_samples;
    int64_t m_start_us = 0;
    int64_t m_end_us = 0;
    // ASK: largest minus smallest sample as cut. FSK: 0.
    int64_t m_range = 0;
    // FSK period levels, ticks of 60 MHz per 16 cycles; 0 for ASK.
    int64_t m_high_period = 0;
    int64_t m_low_period = 0;
    // FSK: 1 or 0 as the demodulator set it; 0 for ASK.
    int64_t m_polarity = 0;
};
