#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x78: power loss accounting parameters.
class PLAP : public CMsgData {
public:
    static constexpr int kPayloadLength = 7;

    // Reads the header, 7 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit PLAP(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
