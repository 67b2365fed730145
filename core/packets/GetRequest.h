#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x28: the receiver asks for one transmitter data item.
class GetRequest : public CMsgData {
public:
    static constexpr int kPayloadLength = 2;

    // Reads the header, 2 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit GetRequest(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
