#pragma once

#include <algorithm>

// How the simulated front end's ASK amplitude follows the DAC level: the
// range falls as the level rises (3600 at 1700, 3000 at 1850), so the
// analyzer's loop, which raises the level above a range of 3200 and lowers
// it below 2800 within 1500..2400, settles near 1800.
//
// The device's DAC is 12 bits wide: a level outside 0..4095 saturates.
inline int SaturatedDacLevel(long long level) {
    return static_cast<int>(std::clamp(level, 0LL, 4095LL));
}

inline int AskRangeForDac(int level) {
    return std::clamp(3000 - 4 * (SaturatedDacLevel(level) - 1850), 100, 4000);
}
