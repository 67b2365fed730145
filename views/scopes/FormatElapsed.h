#pragma once

#include <QString>

#include <cstdint>

// Elapsed milliseconds as "%02d:%02d:%02d.%03d" (hours, minutes, seconds,
// milliseconds); hours run on past a day, so 25 h reads 25:00:00.000. A
// negative count (a clock that went back) reads as 0.
QString FormatElapsed(int64_t ms);
