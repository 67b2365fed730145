#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x20: a negotiation request (type in b0, value in b1).
class SpecificRequest : public CMsgData {
public:
    static constexpr int kPayloadLength = 2;

    // Reads the header, 2 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit SpecificRequest(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // Guaranteed power in whole watts of a "Guaranteed Power" request
    // (b1 / 2, integer division); set by GetSummary (hence mutable), 0
    // otherwise.
    mutable float m_guaranteed_power = 0.0f;
};
