#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x55: the least significant bytes of the wireless power ID.
class WPIDLast : public CMsgData {
public:
    static constexpr int kPayloadLength = 5;

    // Reads the header, 5 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit WPIDLast(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
