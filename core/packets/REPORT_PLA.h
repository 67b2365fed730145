#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x58: a report selected by b0 bits 7..5.
class REPORT_PLA : public CMsgData {
public:
    static constexpr int kPayloadLength = 5;

    // Reads the header, 5 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit REPORT_PLA(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;
};
