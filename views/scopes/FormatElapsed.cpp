/*
 * Splits a millisecond count into hours, minutes, seconds and milliseconds: 3723004 ms reads
 * 01:02:03.004.
 */
#include "FormatElapsed.h"

QString FormatElapsed(int64_t ms) {
    if (ms < 0) ms = 0;
    const int64_t hours = ms / 3600000;  // runs on past a day
    const int64_t minutes = (ms % 3600000) / 60000;
    // ms % 60000 drops the whole minutes before dividing, which leaves 0..59.
    const int64_t seconds = (ms % 60000) / 1000;
    const int64_t millis = ms % 1000;
    return QString::asprintf("%02lld:%02d:%02d.%03d", static_cast<long long>(hours), static_cast<int>(minutes),
                             static_cast<int>(seconds), static_cast<int>(millis));
}
