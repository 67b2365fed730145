#pragma once

#include "CBurstCutter.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct TriggerData;

// The ASK burst cutter: collects envelope samples, finds their edges and
// queues every burst of 45 runs or more as a TriggerData for the packet loop
// (the cut itself: CBurstCutter). Each sample is cut once, so the bursts are
// the same whatever the reads that deliver the samples.
//
// Threads: Push and Process run on the sample reader's thread, Pop on the
// packet loop, Clear on the GUI thread. One mutex guards the burst queue and
// the pending samples; the cut and the log lines happen outside it.
class CTriggerCollector {
public:
    // Appends one sample; `index` is its stream index (samples since the
    // port was opened).
    void Push(int sample, int64_t index);
    // The same for `count` samples at once, the last with index `lastIndex`
    // (one lock for a whole block).
    void Push(const int* samples, size_t count, int64_t lastIndex);

    // Cuts the pending samples once at least 200 wait.
    void Process();

    // The oldest queued burst, or an empty pointer.
    std::shared_ptr<TriggerData> Pop();

    // Empties the burst queue, the pending samples and what the cut holds;
    // the last index becomes 0.
    void Clear();

    // Samples pushed and not yet taken by Process.
    size_t PendingCount() const;
    // Samples the cut holds between passes (an open burst, the quiet
    // stretch after it, the look-ahead), as of the last Process.
    size_t HeldCount() const { return m_held; }
    size_t QueuedCount() const;

    // Stream time (us since the capture started) before which every burst
    // has been queued: the cut has seen the samples up to here and holds
    // none of them back. 0 until the first pass, and after Clear.
    int64_t CutThroughUs() const;

private:
    // Takes the pending samples out; false when fewer than 200 wait.
    bool TakePending(int64_t& lastIndex, uint64_t& generation);
    // Queues the pass's bursts unless a Clear came meanwhile.
    bool QueueBursts(uint64_t generation, int64_t throughUs);

    mutable std::mutex m_mutex;
    int64_t m_last_index = 0;
    int64_t m_through_us = 0;
    std::deque<std::shared_ptr<TriggerData>> m_queue;
    std::vector<int> m_pending;
    // Raised by Clear: a pass running meanwhile drops its results, and the
    // next one starts the cut afresh.
    uint64_t m_generation = 0;

    // Used by Process alone (the reader's thread), outside the mutex.
    CBurstCutter m_cutter;
    uint64_t m_cut_generation = 0;
    std::vector<int> m_work;
    std::vector<std::shared_ptr<TriggerData>> m_bursts;
    std::vector<int64_t> m_burst_starts;
    std::atomic<size_t> m_held{0};
};
