#pragma once

#include "ThinnedHistory.h"

#include <climits>

// Points a monitor chart keeps before it thins its history: about two
// minutes at one point a second, after that the whole run at a coarser
// spacing (65 to 128 points, plenty for the plot's width). A redraw
// of a shown monitor costs about the same after eight hours as after two
// minutes; the measurement files keep every line.
constexpr int kMonitorChartPoints = 128;

// The end of a monitor's x axis: the run so far, in whole seconds, and one
// more. Points sit at their own second since the run started, thinned or not.
inline int MonitorXEnd(const ThinnedHistory& history) {
    const double last = history.Size() > 0 ? history.Times().back() : 0.0;
    return last < INT_MAX - 1 ? static_cast<int>(last) + 1 : INT_MAX;
}
