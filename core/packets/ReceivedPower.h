#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x04: received power as a fraction of the maximum power
// (8-bit form, 128 = full power).
class ReceivedPower : public CMsgData {
public:
    static constexpr int kPayloadLength = 1;

    // Reads the header, 1 payload byte and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    ReceivedPower(const PacketBytes& b, int64_t maxPower);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // Maximum power in whole watts that the dispatcher handed in.
    int64_t m_max_power = 0;
    // Received power in watts; computed by every GetSummary (hence
    // mutable), 0 until then and for the "no battery" value 255.
    mutable float m_power_watts = 0.0f;
};
