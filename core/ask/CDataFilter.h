#pragma once

#include "QiPhase.h"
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
// The bit period is measured on the preamble (the mean length of its ONE
// bits), so any rate between 1.6 and 3.6 kbit/s reads; so is the skew of
// receivers that hold one level shorter than the other, and the runs are
// read as if the halves were equal. Until a preamble is found, the period
// is the vote of the run lengths for 14 or 20 samples.
//
// A reading counts when its checksum holds and every byte is framed right
// (odd parity, stop bit); one damaged parity or stop bit is forgiven after
// a full preamble (nine ONE pairs, four at the short period). A misreading
// that happens to pass the checksum nearly never frames its bytes too.
//
// Threads: Process runs on the ASK packet loop; Pop and ClearOutput on the
// GUI thread; ResetPhase on either packet loop (the CEP time-out). The output queue has its own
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
    void ResetPhase() { m_phase = QiPhase::None; }

    int Phase() const { return m_phase; }
    // In samples; the last preamble's, or the last vote's when it found none.
    double BitPeriod() const { return m_bit_period; }

    // The QiPhase a header implies, or `current` for headers that imply none.
    static int PhaseFor(int header, int current);

    std::atomic<int64_t> m_failure_count{0};
    std::atomic<int64_t> m_record_count{0};

private:
    enum Reading { HH, FF, HHF, FHH, FFF };

    void VoteBitPeriod();
    // The preamble's end (the run before the start bit), or -2; on success
    // measures the bit period and the level skew from the preamble.
    int FindPreamble();
    // Takes the level skew out of the run table: runs at each level become
    // as long as they would be with equal halves.
    void Deskew();
    // The checksum holds and the framing errors are within what the
    // preamble allows.
    bool Acceptable(const RecvDec& candidate) const;
    bool Decode(int start, int offset);
    int ReadingCost(Reading reading, int i) const;
    void ApplyReading(Reading reading, int i, int offset, bool fork);
    void PushBits(std::initializer_list<int> bits);
    int SyncHeadEnd(int a, const std::shared_ptr<TriggerData>& burst, int64_t carrierHz);
    bool AcceptInPhase(int header);
    void QueueRecord(const RecvDec& candidate, bool ok, int a, const std::shared_ptr<TriggerData>& burst,
                     int64_t carrierHz);
    double RunAt(int i) const { return m_lengths[static_cast<size_t>(i)]; }

    double m_bit_period = 20.0;
    // How much longer than half a period the preamble's runs at each level
    // (m_level 0 and 1) are: receivers hold one level shorter than the other.
    double m_skew[2] = {0.0, 0.0};
    // The last preamble was as long as a full one (see the class comment).
    bool m_full_preamble = false;
    std::atomic<int> m_phase{QiPhase::None};

    // The run table: the current burst's run lengths and levels, and the
    // copy each decoding try restores the lengths from.
    std::vector<double> m_lengths;
    std::vector<double> m_saved_lengths;
    std::vector<uint8_t> m_levels;
    int m_run_count = 0;

    std::vector<RecvDec> m_candidates;

    std::mutex m_mutex;
    std::deque<std::shared_ptr<CMsgData>> m_output;
};
