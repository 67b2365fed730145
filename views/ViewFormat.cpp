/*
 * Number-to-text helpers: a saturating double-to-int conversion and a one-decimal percent text.
 */
#include "ViewFormat.h"

#include <cmath>
#include <limits>

int ViewFormat::TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    // Clamps before casting, because casting an out-of-range double to int is undefined: 3e9 gives
    // INT_MAX.
    if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(value);
}

QString ViewFormat::Percent1(double value) {
    return QString::asprintf("%.1f%%", value);
}
