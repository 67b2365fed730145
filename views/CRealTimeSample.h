#pragma once

#include "MsgInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

// What the main window hands the real-time window on every display tick: the
// events that became ready and the data hub's newest statistics. Built on the
// caller's stack and read, not kept, by QWindowReal::AddSample.
struct CRealTimeSample {
    // In the order of the data hub's event queue; may be empty.
    std::vector<std::shared_ptr<MsgInfo>> events;
    double m_reserved = 0;        // always 0; nothing reads it
    double m_frequency_hz = 0;    // operating frequency, Hz (0: none measured)
    double m_power_percent = 0;   // last received power, percent
    double m_control_error = 0;   // last control error, percent
    float m_time_s = 0;           // acquisition clock, seconds (ms / 1000)
    double m_rx_charge = 0;       // receiver charge, percent
    double m_tx_charge = 0;       // transmitter charge, percent
    double m_power_w = 0;         // received power, W
    int64_t m_packet_counts = 0;  // errors in the high 32 bits, total in the low 32
};
