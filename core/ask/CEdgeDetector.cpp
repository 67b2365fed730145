#include "CEdgeDetector.h"

#include <cstdlib>

void CEdgeDetector::SetThreshold(int t) {
    m_min_step = t;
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

void CEdgeDetector::AssignShifted(const CEdgeDetector& other, int64_t shift) {
    m_min_step = other.m_min_step;
    m_max_span = other.m_max_span;
    m_step_count = other.m_step_count;
    m_refined = other.m_refined;
    m_last_edge = other.m_last_edge + shift;
    m_history.assign(other.m_history.begin() + static_cast<std::ptrdiff_t>(other.m_head), other.m_history.end());
    m_head = 0;
    for (Entry& e : m_history)
        e.index += shift;
    auto move = [shift](Tracker t) {
        if (t.start_index != 0)
            t.start_index += shift;
        return t;
    };
    m_fall = move(other.m_fall);
    m_rise = move(other.m_rise);
}

bool CEdgeDetector::SameAsShifted(const CEdgeDetector& other, int64_t shift) const {
    // Index 0 marks an idle tracker, so a started one must not land on it.
    auto same = [shift](const Tracker& a, const Tracker& b) {
        const bool idle = a.start_index == 0;
        if (idle != (b.start_index == 0) || (!idle && a.start_index != b.start_index + shift))
            return false;
        return a.steps == b.steps && a.start_value == b.start_value && a.last_value == b.last_value &&
               a.detected == b.detected;
    };
    if (m_min_step != other.m_min_step || m_max_span != other.m_max_span || m_step_count != other.m_step_count ||
        m_refined != other.m_refined || !same(m_fall, other.m_fall) || !same(m_rise, other.m_rise))
        return false;
    const size_t kept = Kept();
    return kept == other.Kept() && (kept == 0 || OldestIndex() == other.OldestIndex() + shift);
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
    int anchor = m_history[k].value;
    int64_t b = m_history[k].index;
    int misses = 1;
    while (k > m_head) {
        --k;
        const int v = m_history[k].value;
        if (sign * (v - anchor) <= m_min_step) {
            anchor = v;
            b = m_history[k].index;
            misses = 1;
            continue;
        }
        ++misses;
        if (misses >= m_step_count || sign * (v - extreme) > m_max_span) {
            b = m_history[k].index;
            break;
        }
    }
    return (b + startIndex + HistorySize()) / 2;
}
