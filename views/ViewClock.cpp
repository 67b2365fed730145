/*
 * Real wall clock behind ViewClock; System() hands every caller the same instance, built once on
 * the first call.
 */
#include "ViewClock.h"

ViewClock::~ViewClock() = default;

QTime ViewClock::TimeOfDay() const {
    return QTime::currentTime();
}

std::time_t ViewClock::Now() const {
    return std::time(nullptr);
}

std::shared_ptr<ViewClock> ViewClock::System() {
    static const std::shared_ptr<ViewClock> clock = std::make_shared<ViewClock>();
    return clock;
}
