#pragma once

#include "RecvDec.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class CMsgData;
struct PulseRun;
struct TriggerData;

// The ASK bit and packet decoder: turns the pulse runs of one burst into a
// Qi packet record (differential bi-phase, 11-bit bytes, XOR checksum).
//
// Threads: Process runs on the ASK packet loop; Pop and ClearOutput on the
// GUI thread; ResetPhase on the FSK packet loop. The output queue has its own
// mutex; the phase and the counters are atomic; everything else belongs to
// Process.
class CDataFilter {
public:
    // A record carries at most this many bytes, header to checksum.
    static constexpr int kMaxRecordBytes = 50;

    CDataFilter();

    // Decodes one burst; returns the byte count of the packet accepted, or 0.
    // `carrierHz` goes into the record's timing; `countFailures` lets a burst
    // with a preamble but no valid reading raise m_failure_count.
    int Process(const std::vector<PulseRun>& runs, const std::shared_ptr<TriggerData>& burst,
                int64_t carrierHz, bool countFailures);

    // The oldest queued record; false when none waits.
    bool Pop(std::shared_ptr<CMsgData>& record);

    // Empties the output queue and forgets the phase.
    void ClearOutput();
    void ResetPhase() { m_phase = 0; }

    int Phase() const { return m_phase; }
    double BitPeriod() const { return m_bit_period; }

    // The Qi phase a header implies, or `current` for headers that imply none.
    static int PhaseFor(int header, int current);

    std::atomic<int64_t> m_failure_count{0};
    std::atomic<int64_t> m_record_count{0};

private:
    enum Reading { HH, FF, HHF, FHH, FFF };

    void VoteBitPeriod();
    int FindPreamble() const;
    bool Decode(int start, int offset);
    int ReadingCost(Reading reading, int i) const;
    void ApplyReading(Reading reading, int i, int offset, bool fork);
    void PushBits(std::initializer_list<int> bits);
    int SyncHeadEnd(int a, const std::shared_ptr<TriggerData>& burst, int64_t carrierHz);
    bool AcceptInPhase(int header);
    void QueueRecord(const RecvDec& candidate, bool ok, int a, const std::shared_ptr<TriggerData>& burst,
                     int64_t carrierHz);
    int64_t RunAt(int i) const { return m_lengths[static_cast<size_t>(i)]; }

    double m_bit_period = 20.0;
    std::atomic<int> m_phase{0};

    // The run table: the current burst's run lengths, and the copy each
    // decoding try restores them from.
    std::vector<int64_t> m_lengths;
    std::vector<int64_t> m_saved_lengths;
    int m_run_count = 0;

    std::vector<RecvDec> m_candidates;

    std::mutex m_mutex;
    std::deque<std::shared_ptr<CMsgData>> m_output;
};
