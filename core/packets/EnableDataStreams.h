#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x29: bitmask of the data streams the receiver enables.
class EnableDataStreams : public CMsgData {
public:
    static constexpr int kPayloadLength = 2;

    // Reads the header, 2 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit EnableDataStreams(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
