#pragma once

// Points a monitor chart keeps before it thins its history: about four
// minutes at one point a second, after that the whole run at a coarser
// spacing (129 to 256 points). A spline redraw of a shown monitor costs about
// the same after eight hours as after four minutes; the measurement files
// keep every line.
constexpr int kMonitorChartPoints = 256;
