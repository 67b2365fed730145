#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Finds the edges of the ASK envelope, one sample at a time.
//
// Two trackers watch for a monotonic change made of large steps, one falling
// and one rising. An edge is decided once both have seen their change (the
// one that began first is reported), or when one has waited more than 200
// samples alone; an edge is therefore reported one transition late. Sample
// indexes are those the caller gives, rising by one per Step from any start
// (the history is trimmed by counting on that; 0 never anchors a tracker: 0
// marks an idle one). Single-threaded: owned by one extractor.
class CEdgeDetector {
public:
    // min step := t, max span := 5 t.
    void SetThreshold(int t);

    // +1 rising edge, -1 falling edge, 0 none; after an edge LastEdge() holds
    // its position (a sample index).
    int Step(int value, int64_t index);

    // Position of the pending edge, measured over the kept history: the plain
    // form is where the history crosses its mid level, the refined form walks
    // back over the plateau.
    int64_t FallPosition() const;
    int64_t RisePosition() const;
    int64_t PlainFallPosition() const;
    int64_t PlainRisePosition() const;
    int64_t RefinedFallPosition() const;
    int64_t RefinedRisePosition() const;

    // Both trackers become idle; the history and the last edge stay.
    void ResetTrackers();
    // As new, threshold and refinement aside, but the history keeps its
    // storage: a detector reused pass after pass allocates nothing.
    void Restart();

    // Room for n history entries, so that a pass over n samples does not
    // reallocate.
    void Reserve(size_t n) { m_history.reserve(n); }

    void SetRefined(bool on) { m_refined = on; }
    bool Refined() const { return m_refined; }
    int MinStep() const { return m_min_step; }
    int MaxSpan() const { return m_max_span; }
    int64_t LastEdge() const { return m_last_edge; }
    bool FallDetected() const { return m_fall.detected; }
    bool RiseDetected() const { return m_rise.detected; }

private:
    int64_t RefinedPosition(bool falling, int64_t startIndex) const;
    // Step's end once a tracker has seen its change: reports the edge when
    // it is due.
    int Decide(int64_t x);
    // Step's history trim when no edge is reported.
    void TrimUndecided();
    // Edges decided by one tracker alone wait this many samples for the other.
    static constexpr int64_t kLoneEdgeWait = 200;

    struct Tracker {
        int steps = 0;
        int64_t start_index = 0;  // 0: idle
        int start_value = 0;
        int last_value = 0;
        bool detected = false;
        void Begin(int v, int64_t x);
    };

    void TrackFall(int v, int64_t x);
    void TrackRise(int v, int64_t x);
    // Drops history entries whose index is below k (oldest first).
    void DropOlderThan(int64_t k);
    int HistorySize() const { return static_cast<int>(m_history.size() - m_head); }
    // Sample index of history entry i (indexes rise by one per Step).
    int64_t IndexAt(size_t i) const { return m_newest - static_cast<int64_t>(m_history.size() - 1 - i); }
    void MinMax(int& max, int& min) const;

    int m_min_step = 50;
    int m_max_span = 500;
    int m_step_count = 3;
    int64_t m_last_edge = 0;
    // The values stepped, oldest first; entries before m_head are already
    // dropped (compacted in bulk so that trimming costs O(1) per sample).
    // Their indexes count back from m_newest, the index of the last one.
    std::vector<int> m_history;
    size_t m_head = 0;
    int64_t m_newest = 0;
    Tracker m_fall;
    Tracker m_rise;
    bool m_refined = false;
};

// The per-sample path is inline: it runs for every envelope sample, several
// times over while a burst is open.

inline void CEdgeDetector::Tracker::Begin(int v, int64_t x) {
    start_index = x;
    start_value = v;
    last_value = v;
    steps = 1;
    detected = false;
}

inline void CEdgeDetector::TrackFall(int v, int64_t x) {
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

inline void CEdgeDetector::TrackRise(int v, int64_t x) {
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

inline void CEdgeDetector::DropOlderThan(int64_t k) {
    // Indexes rise by one per entry, so the entries below k are counted,
    // not walked: on noise their number varies from sample to sample and a
    // walk mispredicts.
    const size_t size = m_history.size();
    if (m_head < size) {
        const int64_t below = k - IndexAt(m_head);
        if (below > 0)
            m_head += std::min(static_cast<size_t>(below), size - m_head);
    }
    if (m_head == m_history.size()) {
        m_history.clear();
        m_head = 0;
    } else if (m_head >= 256 && m_head * 2 >= m_history.size()) {
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<ptrdiff_t>(m_head));
        m_head = 0;
    }
}

inline int CEdgeDetector::Step(int v, int64_t x) {
    m_history.push_back(v);
    m_newest = x;
    TrackFall(v, x);
    TrackRise(v, x);
    // Most samples find neither tracker done: that path stays inline.
    if (m_fall.detected || m_rise.detected)
        return Decide(x);
    TrimUndecided();
    return 0;
}

inline void CEdgeDetector::TrimUndecided() {
    if (m_fall.start_index > m_rise.start_index)
        DropOlderThan(m_rise.start_index);
    else
        DropOlderThan(m_fall.start_index - 50);
}
