/*
 * Finds level edges in samples with two trackers, one for falls and one for rises, over a history
 * window that starts at m_head. Decide places the earlier tracker's edge once both have fired, or
 * once one has waited past kLoneEdgeWait, then drops the history around it. Positions come from a
 * midpoint crossing or, when refined, from a walk back along the slope.
 */
#include "CEdgeDetector.h"

#include <cstdlib>

void CEdgeDetector::SetThreshold(int t) {
    m_min_step = t;
    // A refined walk stops at a span wider than five times the minimum step.
    m_max_span = 5 * t;
}

void CEdgeDetector::ResetTrackers() {
    m_fall = Tracker();
    m_rise = Tracker();
}

void CEdgeDetector::Restart() {
    ResetTrackers();
    m_history.clear();
    m_head = 0;
    m_last_edge = 0;
}

int CEdgeDetector::Decide(int64_t x) {
    const bool due = (m_fall.detected && m_rise.detected) ||
                     (m_rise.detected && !m_fall.detected && x - m_rise.start_index > kLoneEdgeWait) ||
                     (m_fall.detected && !m_rise.detected && x - m_fall.start_index > kLoneEdgeWait);
    // The tracker that started first is decided first: a fall returns -1 and a rise returns 1.
    if (due && m_fall.start_index < m_rise.start_index) {
        DropOlderThan(m_fall.start_index - m_step_count);
        m_last_edge = FallPosition();
        m_fall = Tracker();
        // Keeps history only from midway between the placed edge and the other tracker's start: an
        // edge at 100 and a start at 140 keep history from 120.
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
    TrimUndecided();
    return 0;
}

void CEdgeDetector::MinMax(int& max, int& min) const {
    max = 0;
    // An empty history gives max 0 and min 5000.
    min = 5000;
    for (size_t i = m_head; i < m_history.size(); ++i) {
        const int v = m_history[i];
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
        if (m_history[i] < mid)
            return IndexAt(i);
    // If no sample is below the midpoint, the position falls back to the start index plus the
    // history size.
    return m_fall.start_index + HistorySize();
}

int64_t CEdgeDetector::PlainRisePosition() const {
    int max, min;
    MinMax(max, min);
    const int mid = (max + min) / 2;
    for (size_t i = m_head; i < m_history.size(); ++i)
        if (m_history[i] > mid)
            return IndexAt(i);
    return m_rise.start_index + HistorySize();
}

int64_t CEdgeDetector::RefinedFallPosition() const {
    return RefinedPosition(true, m_fall.start_index);
}

int64_t CEdgeDetector::RefinedRisePosition() const {
    return RefinedPosition(false, m_rise.start_index);
}

int64_t CEdgeDetector::RefinedPosition(bool falling, int64_t startIndex) const {
    if (HistorySize() == 0)
        return startIndex;
    int max, min;
    MinMax(max, min);
    // Walk back from the newest sample while the level keeps moving the
    // edge's way (a fall looks back up the slope, a rise back down it).
    const int sign = falling ? 1 : -1;
    const int extreme = falling ? min : max;
    size_t k = m_history.size() - 1;
    int anchor = m_history[k];
    int64_t b = IndexAt(k);
    int misses = 1;
    while (k > m_head) {
        --k;
        const int v = m_history[k];
        // A step no larger than m_min_step against the edge's direction still counts as slope and
        // moves the anchor.
        if (sign * (v - anchor) <= m_min_step) {
            anchor = v;
            b = IndexAt(k);
            misses = 1;
            continue;
        }
        ++misses;
        if (misses >= m_step_count || sign * (v - extreme) > m_max_span) {
            b = IndexAt(k);
            break;
        }
    }
    // Averages the slope's start with the start index plus the history size.
    return (b + startIndex + HistorySize()) / 2;
}
