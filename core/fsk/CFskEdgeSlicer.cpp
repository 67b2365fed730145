/*
 * Marks each switch between a burst's two period levels as a pulse run, judging every index by the
 * average of the four samples before it.
 */
#include "CFskEdgeSlicer.h"

#include "PulseRun.h"
#include "TriggerData.h"

#include <cstdlib>

void CFskEdgeSlicer::Slice(const TriggerData& burst, std::vector<PulseRun>& out,
                           int64_t highLevel, int64_t lowLevel) const
{
    const std::vector<int32_t>& s = burst.m_samples;
    // Side of the latest run (-1 low, 1 high, 0 none yet): a run is pushed only when the side
    // changes, and an average equally far from both levels pushes nothing.
    int last = 0;
    for (size_t i = 4; i < s.size(); ++i) {
        // The sample at i itself is not in the average: the transition is
        // placed one sample after the averaged span.
        const int64_t avg =
            (static_cast<int64_t>(s[i - 4]) + s[i - 3] + s[i - 2] + s[i - 1]) / 4;
        const int64_t dL = std::llabs(avg - lowLevel);
        const int64_t dH = std::llabs(avg - highLevel);
        // A run nearer the low period gets level 1, one nearer the high period level 0.
        int level = -1;
        if (dL < dH && last != -1) {
            last = -1;
            level = 1;
        } else if (dH < dL && last != 1) {
            last = 1;
            level = 0;
        }
        if (level < 0)
            continue;
        PulseRun run;
        run.m_length = static_cast<int64_t>(i);
        run.m_position = static_cast<int64_t>(i);
        run.m_level = static_cast<uint8_t>(level);
        out.push_back(run);
    }
}
