/*
 * Sums the values added within a time window, pruning the old ones on each Add by the clock's
 * current tick.
 */
#include "CWindowCounter.h"

CWindowCounter::CWindowCounter(int windowSeconds, TickClock clock)
    : m_window_ms(static_cast<uint32_t>(windowSeconds) * 1000u), m_clock(std::move(clock)) {}

void CWindowCounter::Add(uint32_t tick, int value) {
    m_entries.emplace_back(tick, value);
    // Age is taken from the clock rather than from `tick`, so an entry added with an old tick may
    // be dropped at once.
    const uint32_t now = m_clock();
    // Unsigned differences: the millisecond count may wrap in between.
    while (!m_entries.empty() && static_cast<uint32_t>(now - m_entries.front().first) > m_window_ms) {
        m_entries.pop_front();
    }
    int sum = 0;
    for (const auto& entry : m_entries) sum += entry.second;
    m_sum = sum;
}
