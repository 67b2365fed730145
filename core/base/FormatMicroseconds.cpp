#include "FormatMicroseconds.h"

#include <cstdint>
#include <cstdio>

std::string FormatMicroseconds(std::int64_t us) {
    // A carrier already on when the capture started begins before its 0.
    if (us < 0) return "-" + FormatMicroseconds(us == INT64_MIN ? INT64_MAX : -us);
    // Seconds as a 32-bit count, as the texts always had; the hours wrap anyway.
    const std::int32_t s = static_cast<std::int32_t>(us / 1000000);
    const int micro = static_cast<int>(us % 1000000);
    const int hours = (s % 86400) / 3600;
    const int minutes = (s % 3600) / 60;
    const int seconds = s % 60;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06d", hours, minutes, seconds, micro);
    return text;
}
