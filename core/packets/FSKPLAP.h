#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Transmitter packet 0x5F: the transmitter's power loss accounting constant.
class FSKPLAP : public CMsgData {
public:
    static constexpr int kPayloadLength = 5;

    // Reads the header, 5 payload bytes from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit FSKPLAP(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
