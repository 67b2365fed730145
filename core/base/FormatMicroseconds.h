#pragma once

#include <cstdint>
#include <string>

// A microsecond count as "%02d:%02d:%02d.%06d": the form of every start, end
// and duration text. Hours run on past 24 (25 h is "25:00:00.000000"). Signed arithmetic, truncating toward zero.
std::string FormatMicroseconds(std::int64_t us);
