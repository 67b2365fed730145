#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x09: the receiver asks to renegotiate the contract.
class Renegotiate : public CMsgData {
public:
    static constexpr int kPayloadLength = 1;

    // Reads the header, 1 payload byte and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit Renegotiate(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
