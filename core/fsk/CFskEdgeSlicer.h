#pragma once

#include <cstdint>
#include <vector>

struct PulseRun;
struct TriggerData;

// Finds the level transitions of an FSK burst: a 4-sample moving average of
// the burst's periods is compared with the high and low period levels, and
// every change of the nearer level becomes one transition. Keeps no state.
class CFskEdgeSlicer {
public:
    // Appends the transitions to out: m_length and m_position hold the sample
    // index where the new level begins, m_level is 1 for the low level and 0
    // for the high one. Equal distances emit nothing; the first decision
    // always emits a transition.
    void Slice(const TriggerData& burst, std::vector<PulseRun>& out, int64_t highLevel,
               int64_t lowLevel) const;
};
