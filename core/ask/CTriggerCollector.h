#pragma once

#include "CCutterPass.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct TriggerData;

// The ASK burst cutter: collects envelope samples, finds their edges and
// queues every burst of 45 runs or more as a TriggerData for the packet loop.
//
// Threads: Push and Process run on the sample reader's thread, Pop on the
// packet loop, Clear on the GUI thread. One mutex guards the burst queue and
// the pending samples; edge finding runs outside it.
class CTriggerCollector {
public:
    // Appends one sample; `index` is its stream index (samples since the
    // port was opened).
    void Push(int sample, int64_t index);
    // The same for `count` samples at once, the last with index `lastIndex`
    // (one lock for a whole block).
    void Push(const int* samples, size_t count, int64_t lastIndex);

    // Cuts the pending samples into bursts once at least 200 wait.
    void Process();

    // The oldest queued burst, or an empty pointer.
    std::shared_ptr<TriggerData> Pop();

    // Empties the burst queue and the pending samples; the last index
    // becomes 0.
    void Clear();

    size_t PendingCount() const;
    size_t QueuedCount() const;

private:
    mutable std::mutex m_mutex;
    int64_t m_last_index = 0;
    std::deque<std::shared_ptr<TriggerData>> m_queue;
    std::vector<int> m_pending;
    // Raised by Clear, so that a pass running meanwhile drops its results.
    uint64_t m_generation = 0;
    // The pending samples begin with what the last pass carried (no Clear
    // since), so that the next pass may continue its work.
    bool m_carried = false;

    // Used by Process alone (the reader's thread), outside the mutex, and
    // kept between passes.
    CCutterPass m_pass;
    std::vector<int> m_work;
    std::vector<size_t> m_starts;
};
