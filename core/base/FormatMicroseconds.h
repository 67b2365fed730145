#pragma once

#include <cstdint>
#include <string>

// A microsecond count as "%02d:%02d:%02d.%06d" (hours wrap at 24): the form of
// every start, end and duration text. Signed arithmetic, truncating toward zero.
std::string FormatMicroseconds(std::int64_t us);
