#include "CBurstCutter.h"

#include "PulseRun.h"
#include "StreamTimeBase.h"
#include "TriggerData.h"

#include <algorithm>

namespace {

constexpr int kMinThreshold = 5;
constexpr int kThresholdDivisor = 80;
// Released entries are erased in bulk, once this many pile up.
constexpr size_t kCompactAt = 4096;

template <class T>
void Compact(std::vector<T>& v, size_t& head, int64_t& base) {
    if (head >= kCompactAt && 2 * head >= v.size()) {
        v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(head));
        base += static_cast<int64_t>(head);
        head = 0;
    }
}

}  // namespace

void CBurstCutter::Reset() {
    m_index_offset = 0;
    m_started = false;
    m_raw_count = 0;
    m_raw.clear();
    m_smooth.clear();
    m_smooth_head = 0;
    m_smooth_base = 0;
    m_smoothed = 0;
    m_stepped = 0;
    m_blocks.clear();
    m_block_base = 0;
    m_window_from = -1;
    m_window_to = -1;
    m_detector.Restart();
    m_detector.SetRefined(false);
    m_threshold = 0;
    m_resting = false;
    m_previous_edge = 0;
    m_front = 0;
    m_group.clear();
    m_group_head = 0;
}

void CBurstCutter::Feed(const int* samples, size_t count, int64_t firstIndex,
                        std::vector<std::shared_ptr<TriggerData>>& bursts) {
    if (count == 0)
        return;
    // Positions count back from the samples as delivered: a stream whose
    // indexes jump goes on from the new ones.
    if (!m_started || m_index_offset + m_raw_count != firstIndex) {
        m_index_offset = firstIndex - m_raw_count;
        m_started = true;
    }
    Smooth(samples, count);
    m_out = &bursts;
    StepBlocks();
    m_out = nullptr;
}

void CBurstCutter::Smooth(const int* samples, size_t count) {
    m_raw.insert(m_raw.end(), samples, samples + count);
    m_raw_count += static_cast<int64_t>(count);
    const int* x = m_raw.data();
    const size_t n = m_raw.size();
    const int64_t rawBase = m_raw_count - static_cast<int64_t>(n);  // local index of x[0]
    if (m_raw_count < 5)
        return;  // all of them are kept until the smoothing can start
    // The five-point smoothing; the stream's first two samples are smoothed
    // as the start of a sequence is.
    if (m_smoothed == 0) {
        m_smooth.push_back(static_cast<int>((3.0 * x[0] + 2.0 * x[1] + x[2] - x[4]) / 5.0));
        m_smooth.push_back(static_cast<int>((4.0 * x[0] + 3.0 * x[1] + 2.0 * x[2] + x[3]) / 10.0));
        m_smoothed = 2;
    }
    const size_t from = static_cast<size_t>(m_smoothed - rawBase);
    const size_t at = m_smooth.size();
    m_smooth.resize(at + (n - 2 - from));
    int* y = m_smooth.data() + at;
    for (size_t i = from; i + 2 < n; ++i)
        *y++ = (x[i - 2] + x[i - 1] + x[i] + x[i + 1] + x[i + 2]) / 5;
    m_smoothed = rawBase + static_cast<int64_t>(n) - 2;
    m_raw.erase(m_raw.begin(), m_raw.end() - 4);

    // The extremes of every block now whole.
    for (int64_t b = m_block_base + static_cast<int64_t>(m_blocks.size()); (b + 1) * kBlock <= m_smoothed; ++b) {
        const int* s = &m_smooth[static_cast<size_t>(b * kBlock - m_smooth_base)];
        Extremes e{s[0], s[0]};
        for (int64_t k = 1; k < kBlock; ++k) {
            e.max = std::max(e.max, s[k]);
            e.min = std::min(e.min, s[k]);
        }
        m_blocks.push_back(e);
    }
}

inline void CBurstCutter::StepSample(int64_t j) {
    const int edge = m_detector.Step(SmoothAt(j), j);
    m_stepped = j + 1;
    if (edge != 0)
        AddRun(edge);
    // A quiet stretch after the last edge, and no edge on its way: the open
    // group is finished, and only the last kQuiet samples may still go to a
    // run.
    if (m_stepped - m_front > kQuiet && !m_detector.FallDetected() && !m_detector.RiseDetected()) {
        if (m_group_head < m_group.size())
            CloseGroup();
        m_front = m_stepped - kQuiet;
    }
}

void CBurstCutter::StepBlocks() {
    for (;;) {
        const int64_t block = m_stepped / kBlock;
        if ((block + kLookAheadBlocks + 1) * kBlock > m_smoothed)
            return;
        const int range = WindowRange(block);
        const bool quiet = m_group_head >= m_group.size() && range < kIdleRange && !m_detector.FallDetected() &&
                           !m_detector.RiseDetected();
        if (quiet) {
            // Nothing open, nothing on its way and nothing near but noise:
            // the edge finder rests, and the samples stay unassigned.
            m_resting = true;
            m_stepped = (block + 1) * kBlock;
            m_front = std::max(m_front, m_stepped - kQuiet);
        } else {
            if (m_resting) {
                // Back from rest as new: the noise it did not see leaves no
                // trace in its history or trackers.
                m_detector.Restart();
                m_threshold = 0;
                m_resting = false;
            }
            SetThreshold(range);
            for (int64_t j = block * kBlock; j < (block + 1) * kBlock; ++j)
                StepSample(j);
            // An overlong group loses its oldest runs.
            while (m_group_head < m_group.size() && m_stepped - m_group[m_group_head].first > kMaxGroupSamples)
                ++m_group_head;
        }
        Release(WindowStart());
    }
}

int CBurstCutter::WindowRange(int64_t block) {
    const int64_t from = WindowStart() / kBlock;
    const int64_t to = block + kLookAheadBlocks;
    auto at = [this](int64_t b) { return m_blocks[static_cast<size_t>(b - m_block_base)]; };
    if (from == m_window_from && to == m_window_to + 1) {
        const Extremes e = at(to);
        m_window.max = std::max(m_window.max, e.max);
        m_window.min = std::min(m_window.min, e.min);
    } else {
        m_window = at(from);
        for (int64_t b = from + 1; b <= to; ++b) {
            const Extremes e = at(b);
            m_window.max = std::max(m_window.max, e.max);
            m_window.min = std::min(m_window.min, e.min);
        }
    }
    m_window_from = from;
    m_window_to = to;
    return m_window.max - m_window.min;
}

void CBurstCutter::SetThreshold(int range) {
    const int threshold = std::max(range / kThresholdDivisor, kMinThreshold);
    if (threshold != m_threshold) {
        m_detector.SetThreshold(threshold);
        m_threshold = threshold;
    }
}

void CBurstCutter::AddRun(int edge) {
    const int64_t edgeAt = m_detector.LastEdge();
    Run run;
    run.length = edgeAt - m_previous_edge;
    m_previous_edge = edgeAt;
    run.level = edge > 0 ? 1 : 0;
    run.position = m_index_offset + edgeAt - 1;
    // A run takes up to its length of the samples no run has taken; one
    // whose edge was placed before the previous one takes none.
    run.take = run.length > 0 ? std::min(run.length, m_stepped - m_front) : 0;
    run.first = m_front;
    m_front += run.take;
    m_group.push_back(run);
    if (run.length > kGapRun)
        CloseGroup();
}

void CBurstCutter::CloseGroup() {
    if (m_group.size() - m_group_head >= kMinBurstRuns && m_out)
        m_out->push_back(MakeBurst());
    m_group.clear();
    m_group_head = 0;
}

std::shared_ptr<TriggerData> CBurstCutter::MakeBurst() const {
    auto burst = std::make_shared<TriggerData>();
    const Run& first = m_group[m_group_head];
    const Run& last = m_group.back();
    burst->m_start_us = timebase::kAskSampleUs * (first.position - first.take);
    burst->m_end_us = timebase::kAskSampleUs * last.position;
    // The runs' samples lie back to back.
    const auto at = [this](int64_t k) {
        return m_smooth.begin() + static_cast<std::ptrdiff_t>(k - m_smooth_base);
    };
    burst->m_samples.assign(at(first.first), at(last.first + last.take));
    burst->m_runs.reserve(m_group.size() - m_group_head);
    for (size_t i = m_group_head; i < m_group.size(); ++i) {
        const Run& r = m_group[i];
        PulseRun run;
        run.m_length = r.length;
        run.m_level = r.level;
        run.m_position = r.position;
        run.m_samples.assign(at(r.first), at(r.first + r.take));
        burst->m_runs.push_back(std::move(run));
    }
    if (!burst->m_samples.empty()) {
        const auto mm = std::minmax_element(burst->m_samples.begin(), burst->m_samples.end());
        burst->m_range = *mm.second - *mm.first;
    }
    return burst;
}

void CBurstCutter::Release(int64_t at) {
    const int64_t head = at - m_smooth_base;
    if (head > static_cast<int64_t>(m_smooth_head)) {
        m_smooth_head = static_cast<size_t>(head);
        Compact(m_smooth, m_smooth_head, m_smooth_base);
    }
    // Block extremes: m_blocks has no head of its own; blocks before the
    // window's are erased in bulk.
    const int64_t blocks = at / kBlock - m_block_base;
    if (blocks >= static_cast<int64_t>(kCompactAt / kBlock)) {
        m_blocks.erase(m_blocks.begin(), m_blocks.begin() + static_cast<std::ptrdiff_t>(blocks));
        m_block_base += blocks;
    }
}
