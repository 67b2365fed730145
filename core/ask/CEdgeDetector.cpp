#include "CEdgeDetector.h"

#include <cstdlib>

namespace {
// Edges decided by one tracker alone wait this many samples for the other.
constexpr int64_t kLoneEdgeWait = 200;
}  // namespace

void CEdgeDetector::SetThreshold(int t) {
    m_min_step = t;
    m_max_span = 5 * t;
}

void CEdgeDetector::Tracker::Begin(int v, int64_t x) {
    start_index = x;
    start_value = v;
    last_value = v;
    steps = 1;
    detected = false;
}

void CEdgeDetector::TrackFall(int v, int64_t x) {
    Tracker& t = m_fall;
    if (t.detected)
        return;
    if (t.start_index == 0) {
        t.Begin(v, x);
        return;
    }
    const int d = t.last_value - v;
    if (d > m_min_step) {
        if ((t.steps >= m_step_count && x - t.start_index > 5) || (t.start_value - v > m_max_span))
            t.detected = true;
        t.last_value = v;
        t.steps += 1;
    } else if (d < 0) {
        t.Begin(v, x);
    }
}

void CEdgeDetector::TrackRise(int v, int64_t x) {
    Tracker& t = m_rise;
    if (t.detected)
        return;
    if (t.start_index == 0) {
        t.Begin(v, x);
        return;
    }
    const int d = v - t.last_value;
    if (d > m_min_step) {
        if ((t.steps >= m_step_count && x - t.start_index > 5) || (v - t.start_value > m_max_span))
            t.detected = true;
        t.last_value = v;
        t.steps += 1;
    } else if (d < 0) {
        t.Begin(v, x);
    }
}

void CEdgeDetector::DropOlderThan(int64_t k) {
    while (m_head < m_history.size() && m_history[m_head].index < k)
        ++m_head;
    if (m_head == m_history.size()) {
        m_history.clear();
        m_head = 0;
    } else if (m_head >= 256 && m_head * 2 >= m_history.size()) {
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
}

int CEdgeDetector::Step(int v, int64_t x) {
    m_history.push_back({v, x});
    TrackFall(v, x);
    TrackRise(v, x);

    const bool due = (m_fall.detected && m_rise.detected) ||
                     (m_rise.detected && !m_fall.detected && x - m_rise.start_index > kLoneEdgeWait) ||
                     (m_fall.detected && !m_rise.detected && x - m_fall.start_index > kLoneEdgeWait);
    if (due && m_fall.start_index < m_rise.start_index) {
        DropOlderThan(m_fall.start_index - m_step_count);
        m_last_edge = FallPosition();
        m_fall = Tracker();
        DropOlderThan((m_last_edge + m_rise.start_index) / 2);
        return -1;
    }
    if (due) {
        DropOlderThan(m_rise.start_index - m_step_count);
        m_last_edge = RisePosition();
        m_rise = Tracker();
        DropOlderThan((m_last_edge + m_fall.start_index) / 2);
        return 1;
    }
    if (m_fall.start_index > m_rise.start_index)
        DropOlderThan(m_rise.start_index);
    else
        DropOlderThan(m_fall.start_index - 50);
    return 0;
}

void CEdgeDetector::ResetTrackers() {
    m_fall = Tracker();
    m_rise = Tracker();
}

void CEdgeDetector::MinMax(int& max, int& min) const {
    max = 0;
    min = 5000;
    for (size_t i = m_head; i < m_history.size(); ++i) {
        const int v = m_history[i].value;
        if (v > max)
            max = v;
        if (v < min)
            min = v;
    }
}

int64_t CEdgeDetector::FallPosition() const {
    return m_refined ? RefinedFallPosition() : PlainFallPosition();
}

int64_t CEdgeDetector::RisePosition() const {
    return m_refined ? RefinedRisePosition() : PlainRisePosition();
}

int64_t CEdgeDetector::PlainFallPosition() const {
    int max, min;
    MinMax(max, min);
    const int mid = (max + min) / 2;
    for (size_t i = m_head; i < m_history.size(); ++i)
        if (m_history[i].value < mid)
            return m_history[i].index;
    return m_fall.start_index + HistorySize();
}

int64_t CEdgeDetector::PlainRisePosition() const {
    int max, min;
    MinMax(max, min);
    const int mid = (max + min) / 2;
    for (size_t i = m_head; i < m_history.size(); ++i)
        if (m_history[i].value > mid)
            return m_history[i].index;
    return m_rise.start_index + HistorySize();
}

int64_t CEdgeDetector::RefinedFallPosition() const {
    if (HistorySize() == 0)
        return m_fall.start_index;
    int max, min;
    MinMax(max, min);
    size_t k = m_history.size() - 1;
    int anchor = m_history[k].value;
    int64_t b = m_history[k].index;
    int misses = 1;
    while (k > m_head) {
        --k;
        const int v = m_history[k].value;
        if (v - anchor <= m_min_step) {
            anchor = v;
            b = m_history[k].index;
            misses = 1;
            continue;
        }
        ++misses;
        if (misses >= m_step_count || v - min > m_max_span) {
            b = m_history[k].index;
            break;
        }
    }
    return (b + m_fall.start_index + HistorySize()) / 2;
}

int64_t CEdgeDetector::RefinedRisePosition() const {
    if (HistorySize() == 0)
        return m_rise.start_index;
    int max, min;
    MinMax(max, min);
    size_t k = m_history.size() - 1;
    int anchor = m_history[k].value;
    int64_t b = m_history[k].index;
    int misses = 1;
    while (k > m_head) {
        --k;
        const int v = m_history[k].value;
        if (anchor - v <= m_min_step) {
            anchor = v;
            b = m_history[k].index;
            misses = 1;
            continue;
        }
        ++misses;
        if (misses >= m_step_count || max - v > m_max_span) {
            b = m_history[k].index;
            break;
        }
    }
    return (b + m_rise.start_index + HistorySize()) / 2;
}
