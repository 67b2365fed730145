#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Transmitter packet 0x3F: inverter voltage, data stream response or
// estimated K, chosen by b0.
class FSKINVSDSRKEST : public CMsgData {
public:
    static constexpr int kPayloadLength = 3;

    // Reads the header, 3 payload bytes from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit FSKINVSDSRKEST(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
