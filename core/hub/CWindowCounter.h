#pragma once

#include "TickCount.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>

// The sum of the values added within the last window of milliseconds. The sum
// is recomputed by Add only: with no Add it keeps its value.
//
// One thread (the ASK packet loop) adds; the GUI tick reads Sum, so the sum is
// an atomic value.
class CWindowCounter {
public:
    explicit CWindowCounter(int windowSeconds, TickClock clock = &TickCount);

    // Appends value at `tick`, drops entries older than the window (by the
    // clock's current tick; an entry exactly the window old stays) and
    // recomputes the sum.
    void Add(uint32_t tick, int value);
    int Sum() const { return m_sum.load(); }

private:
    uint32_t m_window_ms;
    TickClock m_clock;
    std::deque<std::pair<uint32_t, int>> m_entries;
    std::atomic<int> m_sum{0};
};
