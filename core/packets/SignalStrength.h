#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x01: the strength of the coupling seen at the ping.
class SignalStrength : public CMsgData {
public:
    static constexpr int kPayloadLength = 1;

    // Reads the header, 1 payload byte and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit SignalStrength(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
