#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Transmitter packet 0x2E: the transmitter asks for one receiver data item.
class FSKGetRequest : public CMsgData {
public:
    static constexpr int kPayloadLength = 2;

    // Reads the header, 2 payload bytes from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit FSKGetRequest(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
