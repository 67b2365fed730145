#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"
#include "PacketClock.h"

#include <cstdint>
#include <string>

// Receiver packet 0x31: received power in the 16-bit form with a mode
// (32768 = full power).
class ReceivedPower1_2_2 : public CMsgData {
public:
    static constexpr int kPayloadLength = 3;

    // Reads the header, 3 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    ReceivedPower1_2_2(const PacketBytes& b, int64_t maxPower, ClockText clock = LocalClockText);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // Maximum power in whole watts that the dispatcher handed in.
    int64_t m_max_power = 0;
    // Received power in watts; computed by every GetSummary (hence
    // mutable), 0 until then.
    mutable float m_power_watts = 0.0f;
    // Time of day that ends the summary (local wall clock unless injected).
    ClockText m_clock;
};
