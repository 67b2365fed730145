#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Transmitter packet 0x1F: the transmitter's battery charge level.
class FSKChargeStatus : public CMsgData {
public:
    static constexpr int kPayloadLength = 1;

    // Reads the header, 1 payload byte from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit FSKChargeStatus(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
