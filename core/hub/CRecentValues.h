#pragma once

#include <deque>
#include <mutex>

// The last few carrier frequencies the FSK packet loop pushed (and a first
// value beside each, always 0 in practice). The operating frequency stamped on
// packets and events is the oldest one held, so it trails the carrier by a few
// pushes.
//
// Threads: Push on the FSK packet loop; the readers on the GUI thread (inside
// dispatch callbacks too). One mutex guards both lists.
class CRecentValues {
public:
    static constexpr size_t kDepth = 5;

    void Push(double first, double carrierHz);
    // The oldest entry of each list; 0 when empty.
    double OldestFirst() const;
    double OldestCarrier() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<double> m_first;
    std::deque<double> m_carrier;
};
