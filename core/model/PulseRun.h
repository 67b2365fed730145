#pragma once

#include <cstdint>
#include <vector>

// One run of the ASK envelope between two edges, or one FSK level transition.
// Runs are plain values: copied wherever they are stored, each owning its
// samples.
struct PulseRun {
    // ASK: samples from the opening edge to the closing edge.
    // FSK: index, within the packet's periods, of the transition's sample.
    int64_t m_length = 0;
    // ASK: 1 when a rising edge closes the run (the run lay low), 0 for a
    // falling one. FSK: 1 when the averaged period came nearer the low level.
    uint8_t m_level = 0;
    // ASK: sample index of the closing edge since the port was opened (burst
    // cutter) or the burst's start plus the in-burst index (packet loop).
    // FSK: the same index as m_length. 64 bits: a 32-bit sample count wraps
    // after about 15 hours of one connection.
    int64_t m_position = 0;
    // The decoders' working copy of m_length; 0 as made.
    int64_t m_saved_length = 0;
    // ASK: the smoothed samples lying in the run, oldest first, at most
    // m_length of them. FSK: empty.
    std::vector<int32_t> m_samples;
};
