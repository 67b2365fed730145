#include "CTriggerCollector.h"

#include "CPulseExtractor.h"
#include "LogFile.h"
#include "PulseRun.h"
#include "FormatMicroseconds.h"
#include "TriggerData.h"

#include <algorithm>

namespace {

// Edge finding waits for this many pending samples.
constexpr size_t kMinPending = 200;
// A run longer than this (750 us) closes its group.
constexpr int64_t kGapRun = 30;
// Groups with fewer runs are not bursts.
constexpr size_t kMinBurstRuns = 45;
// Samples of an open burst carried to the next pass: well above the longest
// packet a record can hold (a 25-bit preamble and 50 bytes of 11 bits at 20
// samples a bit, 4 % slow, are about 12,000 samples), so that no burst loses
// its start while it is still arriving.
constexpr size_t kCarrySamples = 16000;
constexpr int64_t kMicrosecondsPerSample = 25;

}  // namespace

void CTriggerCollector::Push(int sample, int64_t index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(sample);
    m_last_index = index;
}

void CTriggerCollector::Push(const int* samples, size_t count, int64_t lastIndex) {
    if (count == 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.insert(m_pending.end(), samples, samples + count);
    m_last_index = lastIndex;
}

std::shared_ptr<TriggerData> CTriggerCollector::Pop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return nullptr;
    std::shared_ptr<TriggerData> burst = std::move(m_queue.front());
    m_queue.pop_front();
    return burst;
}

void CTriggerCollector::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_pending.clear();
    m_last_index = 0;
    ++m_generation;
}

size_t CTriggerCollector::PendingCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
}

size_t CTriggerCollector::QueuedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void CTriggerCollector::Process() {
    std::vector<int> pending;
    int64_t lastIndex;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending.size() < kMinPending)
            return;
        // Taken out, not copied: only this thread pushes, and a Clear
        // meanwhile is caught by the generation below.
        pending.swap(m_pending);
        lastIndex = m_last_index;
        generation = m_generation;
    }

    CPulseExtractor extractor;
    const int64_t base = lastIndex - static_cast<int64_t>(pending.size());
    std::vector<PulseRun> runs;
    bool burstOpen = true;
    std::vector<int> tail;
    extractor.Extract(pending, base, runs, burstOpen, tail);

    // Groups end after a run longer than kGapRun; group g spans
    // runs[starts[g] .. starts[g+1]).
    std::vector<size_t> starts;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i == 0 || runs[i - 1].m_length > kGapRun)
            starts.push_back(i);
    }
    if (starts.empty())
        burstOpen = false;
    const size_t groups = starts.size();
    const size_t finished = burstOpen ? groups - 1 : groups;

    auto groupEnd = [&](size_t g) { return g + 1 < groups ? starts[g + 1] : runs.size(); };
    auto samplesOf = [&](size_t g) {
        std::vector<int> s;
        for (size_t i = starts[g]; i < groupEnd(g); ++i)
            s.insert(s.end(), runs[i].m_samples.begin(), runs[i].m_samples.end());
        return s;
    };

    std::vector<std::shared_ptr<TriggerData>> bursts;
    for (size_t g = 0; g < finished; ++g) {
        const size_t first = starts[g];
        const size_t end = groupEnd(g);
        if (end - first < kMinBurstRuns)
            continue;
        auto burst = std::make_shared<TriggerData>();
        burst->m_start_us = runs[first].m_position - static_cast<int64_t>(runs[first].m_samples.size());
        burst->m_end_us = runs[end - 1].m_position;
        burst->m_samples = samplesOf(g);
        burst->m_runs.assign(runs.begin() + static_cast<std::ptrdiff_t>(first),
                             runs.begin() + static_cast<std::ptrdiff_t>(end));
        if (!burst->m_samples.empty()) {
            const auto mm = std::minmax_element(burst->m_samples.begin(), burst->m_samples.end());
            burst->m_range = *mm.second - *mm.first;
        }
        burst->m_start_us *= kMicrosecondsPerSample;
        burst->m_end_us *= kMicrosecondsPerSample;
        bursts.push_back(std::move(burst));
    }

    // Carry the raw samples, not the smoothed ones: they are smoothed afresh
    // with the next pass, and smoothing them once per pass would blur an open
    // burst more with every read. The open group starts where the runs of the
    // finished groups end; without an open burst only the tail stays.
    size_t from = pending.size() - tail.size();
    if (burstOpen) {
        from = 0;
        for (size_t i = 0; i < starts.back(); ++i)
            from += runs[i].m_samples.size();
        from = std::max(from, pending.size() - std::min(pending.size(), kCarrySamples + tail.size()));
    }
    std::vector<int> carry(pending.begin() + static_cast<std::ptrdiff_t>(from), pending.end());

    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation)
        return;  // cleared meanwhile: nothing of this pass survives
    for (auto& burst : bursts) {
        LogFile::Instance()->Printf("ASK time %s us", FormatMicroseconds(burst->m_start_us).c_str());
        m_queue.push_back(std::move(burst));
    }
    // Samples pushed during the pass (none from the reader thread itself)
    // stay behind the carried ones.
    carry.insert(carry.end(), m_pending.begin(), m_pending.end());
    m_pending = std::move(carry);
}
