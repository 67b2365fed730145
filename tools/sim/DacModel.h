#pragma once

#include <algorithm>

// How the simulated front end's ASK amplitude follows the DAC level: the
// range falls as the level rises (3600 at 1700, 3000 at 1850), so the
// analyzer's loop, which raises the level above a range of 3200 and lowers
// it below 2800 within 1500..2400, settles near 1800.
inline int AskRangeForDac(int level) {
    return std::clamp(3000 - 4 * (level - 1850), 100, 4000);
}
