/*
 * Collects samples pushed by the reader under one mutex, and cuts them into bursts that the packet
 * loop pops. Process swaps out the pending samples once 200 wait, runs the burst cutter on them
 * outside the lock, then queues the bursts under the lock again. Clear may run on another thread
 * during a pass, so it raises a generation number. A pass whose generation no longer matches drops
 * its bursts, and the next pass resets the cutter.
 */
#include "CTriggerCollector.h"

#include "FormatMicroseconds.h"
#include "LogFile.h"
#include "StreamTimeBase.h"
#include "TriggerData.h"

#include <algorithm>

namespace {

// Cutting waits for this many pending samples.
constexpr size_t kMinPending = 200;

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
    m_through_us = 0;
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

int64_t CTriggerCollector::CutThroughUs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_through_us;
}

bool CTriggerCollector::TakePending(int64_t& lastIndex, uint64_t& generation) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pending.size() < kMinPending)
        return false;
    // Swapped, not copied: m_work is empty here and keeps its storage.
    m_work.swap(m_pending);
    lastIndex = m_last_index;
    generation = m_generation;
    return true;
}

bool CTriggerCollector::QueueBursts(uint64_t generation, int64_t throughUs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation)
        return false;
    for (auto& burst : m_bursts)
        m_queue.push_back(std::move(burst));
    // The max keeps the through time from moving backwards, even when a pass reports an earlier
    // one.
    m_through_us = std::max(m_through_us, throughUs);
    return true;
}

void CTriggerCollector::Process() {
    int64_t lastIndex = 0;
    uint64_t generation = 0;
    if (!TakePending(lastIndex, generation))
        return;
    // A new generation means Clear ran since the last pass, so the samples the cutter holds belong
    // to the emptied stream and are dropped.
    if (generation != m_cut_generation) {
        m_cutter.Reset();
        m_cut_generation = generation;
    }
    m_bursts.clear();
    // The pending samples end with the last index.
    const int64_t firstIndex = lastIndex - static_cast<int64_t>(m_work.size()) + 1;
    m_cutter.Feed(m_work.data(), m_work.size(), firstIndex, m_bursts);
    m_work.clear();
    m_held = m_cutter.HeldCount();

    m_burst_starts.clear();
    for (const auto& burst : m_bursts)
        m_burst_starts.push_back(burst->m_start_us);
    // The held samples are the newest: every burst before them is out.
    const int64_t firstHeld = lastIndex + 1 - static_cast<int64_t>(m_held.load());
    // Example: with lastIndex 999 and 50 held samples, firstHeld is 950, so the through time is
    // 950 samples' worth of microseconds. It is clamped at 0 so that it never goes negative.
    const bool queued = QueueBursts(generation, timebase::kAskSampleUs * std::max<int64_t>(0, firstHeld));
    m_bursts.clear();
    if (!queued)
        return;  // cleared meanwhile: nothing of this pass survives
    // Logging runs outside the lock, from start times copied before the bursts were moved into the
    // queue.
    for (int64_t startUs : m_burst_starts)
        LogFile::Instance()->Printf("ASK time %s us", FormatMicroseconds(startUs).c_str());
}
