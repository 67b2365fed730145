#include "CTriggerCollector.h"

#include "CCutterPass.h"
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
    m_carried = false;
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
    std::vector<int>& pending = m_work;
    int64_t lastIndex;
    uint64_t generation;
    bool continues;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending.size() < kMinPending)
            return;
        // Taken out, not copied: only this thread pushes, and a Clear
        // meanwhile is caught by the generation below. m_work is empty here
        // and keeps its storage from the last pass.
        pending.swap(m_pending);
        lastIndex = m_last_index;
        generation = m_generation;
        continues = m_carried;
    }

    CCutterPass& extractor = m_pass;
    const int64_t base = lastIndex - static_cast<int64_t>(pending.size());
    bool burstOpen = true;
    extractor.Run(pending, base, continues, burstOpen);
    // Runs are cuts into the smoothed samples; only the runs of a burst get
    // their samples copied, so that the many short runs of idle noise cost
    // no allocation.
    const std::vector<CCutterPass::Cut>& runs = extractor.Cuts();
    const std::vector<int>& smooth = extractor.Smoothed();

    // Groups end after a run longer than kGapRun; group g spans
    // runs[starts[g] .. starts[g+1]).
    std::vector<size_t>& starts = m_starts;
    starts.clear();
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i == 0 || runs[i - 1].length > kGapRun)
            starts.push_back(i);
    }
    if (starts.empty())
        burstOpen = false;
    const size_t groups = starts.size();
    const size_t finished = burstOpen ? groups - 1 : groups;

    auto groupEnd = [&](size_t g) { return g + 1 < groups ? starts[g + 1] : runs.size(); };

    std::vector<std::shared_ptr<TriggerData>> bursts;
    for (size_t g = 0; g < finished; ++g) {
        const size_t first = starts[g];
        const size_t end = groupEnd(g);
        if (end - first < kMinBurstRuns)
            continue;
        auto burst = std::make_shared<TriggerData>();
        burst->m_start_us = runs[first].position - static_cast<int64_t>(runs[first].take);
        burst->m_end_us = runs[end - 1].position;
        // The runs' samples lie back to back in the smoothed samples.
        const auto from = smooth.begin() + static_cast<std::ptrdiff_t>(runs[first].first);
        const auto to = smooth.begin() + static_cast<std::ptrdiff_t>(runs[end - 1].first + runs[end - 1].take);
        burst->m_samples.assign(from, to);
        burst->m_runs.reserve(end - first);
        for (size_t i = first; i < end; ++i) {
            PulseRun run;
            run.m_length = runs[i].length;
            run.m_level = runs[i].level;
            run.m_position = runs[i].position;
            const auto at = smooth.begin() + static_cast<std::ptrdiff_t>(runs[i].first);
            run.m_samples.assign(at, at + static_cast<std::ptrdiff_t>(runs[i].take));
            burst->m_runs.push_back(std::move(run));
        }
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
    const size_t tail = extractor.TailSize();
    size_t from = pending.size() - tail;
    if (burstOpen) {
        from = runs[starts.back()].first;
        from = std::max(from, pending.size() - std::min(pending.size(), kCarrySamples + tail));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(from));

    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation) {
        pending.clear();
        return;  // cleared meanwhile: nothing of this pass survives
    }
    for (auto& burst : bursts) {
        LogFile::Instance()->Printf("ASK time %s us", FormatMicroseconds(burst->m_start_us).c_str());
        m_queue.push_back(std::move(burst));
    }
    // Samples pushed during the pass (none from the reader thread itself)
    // stay behind the carried ones.
    pending.insert(pending.end(), m_pending.begin(), m_pending.end());
    m_pending.swap(pending);
    pending.clear();
    m_carried = true;
}
