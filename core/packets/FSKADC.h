#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Transmitter packet 0x25: auxiliary data control; b0 and b1 form one
// little-endian word, operation in bits 4..0 and data length in bits 15..5.
class FSKADC : public CMsgData {
public:
    static constexpr int kPayloadLength = 2;

    // Reads the header, 2 payload bytes from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit FSKADC(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // The payload, or null for an object built without packet bytes. A flag
    // rather than a stored pointer, so copies always see their own bytes.
    const uint8_t* Payload() const;

    bool m_has_payload = false;
};
