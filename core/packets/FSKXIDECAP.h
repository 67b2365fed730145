#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Transmitter packet 0x8F: extended identification (form 0) or extended
// capabilities (form 1) of the transmitter, chosen by b0 bits 7..4.
class FSKXIDECAP : public CMsgData {
public:
    static constexpr int kPayloadLength = 9;

    // Reads the header, 9 payload bytes from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit FSKXIDECAP(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
