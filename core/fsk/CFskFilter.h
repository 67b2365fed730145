#pragma once

#include "PulseRun.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class CMsgData;
struct TriggerData;

// The FSK bit and packet decoder. Turns the level transitions of one burst
// (CFskEdgeSlicer) into runs, chooses the bit period (8 or 32 samples; one
// sample is 16 carrier cycles) and decodes the differential bi-phase code: a
// ONE is two half-period runs, a ZERO one full-period run. 7 to 19 runs are
// an 8-bit response pattern, 20 or more a packet of 11-bit bytes (start 0,
// eight data bits least significant first, even parity, stop).
//
// Threads: Decode runs on the FSK packet loop only; Pop on the GUI thread.
// The output mutex guards the output queue only.
class CFskFilter {
public:
    CFskFilter();

    CFskFilter(const CFskFilter&) = delete;
    CFskFilter& operator=(const CFskFilter&) = delete;

    // Decodes one burst's transitions; carrierHz is stamped on the records.
    // Returns the number of records waiting in the output queue.
    int Decode(const std::vector<PulseRun>& transitions,
               const std::shared_ptr<TriggerData>& burst, int carrierHz);

    // Moves the oldest decoded record out; false when none waits.
    bool Pop(std::shared_ptr<CMsgData>& record);

    // The bit period (8 or 32 samples) the last decode chose; kept between
    // decodes.
    double BitPeriod() const { return m_bit_period; }

private:
    enum { kRunTableSize = 1000, kMaxBytes = 255 };

    void BuildRuns(const std::vector<PulseRun>& transitions, size_t first);
    void ChooseBitPeriod();
    int CountNearBit() const;
    void DecodeResponse(int start, const std::shared_ptr<TriggerData>& burst, int carrierHz);
    void DecodePacket(int start, const std::shared_ptr<TriggerData>& burst, int carrierHz);
    void PushBit(int bit);
    // A new record of the given bytes with its facts and timing filled
    // ("NoError" when good, else "Error"); m_kind Direction::Tx, no burst, not a
    // response.
    static std::shared_ptr<CMsgData> FillRecord(const uint8_t* bytes, int count,
                                                const std::shared_ptr<TriggerData>& burst,
                                                bool good, int carrierHz);
    void Queue(std::shared_ptr<CMsgData> record);
    void ClearRuns();
    int64_t L(int k) const;

    double m_bit_period = 32.0;
    double m_last_position = 0.0;
    std::vector<PulseRun> m_runs;  // the run table, at most kRunTableSize
    int32_t m_run_count = 0;

    std::mutex m_output_mutex;
    std::deque<std::shared_ptr<CMsgData>> m_output;

    int32_t m_bit_state = 1;
    uint8_t m_current_byte = 0;
    uint8_t m_parity = 0;
    uint8_t m_bytes[kMaxBytes] = {};
    int m_byte_count = 0;
    int64_t m_wait_count = 0;
};
