#include "FormatMicroseconds.h"

#include <cstdint>
#include <cstdio>

std::string FormatMicroseconds(std::int64_t us) {
    // A carrier already on when the capture started begins before its 0.
    if (us < 0) return "-" + FormatMicroseconds(us == INT64_MIN ? INT64_MAX : -us);
    // Hours run on past a day: these texts are times on a capture's clock,
    // not times of day, and a long capture must not read as a short one.
    const std::int64_t s = us / 1000000;
    const int micro = static_cast<int>(us % 1000000);
    const long long hours = s / 3600;
    const int minutes = static_cast<int>((s % 3600) / 60);
    const int seconds = static_cast<int>(s % 60);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d.%06d", hours, minutes, seconds, micro);
    return text;
}
