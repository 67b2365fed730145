#pragma once

// Points a monitor chart keeps before it thins its history (about 17 minutes
// at one point a second; after that the whole run at a coarser spacing).
constexpr int kMonitorChartPoints = 1024;
