#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x38: the receiver's answer on one of several data streams.
class SimultaneousDataStreamResponse : public CMsgData {
public:
    static constexpr int kPayloadLength = 3;

    // Reads the header, 3 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit SimultaneousDataStreamResponse(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // The payload, or null for an object built without packet bytes. A flag
    // rather than a stored pointer, so copies always see their own bytes.
    const uint8_t* Payload() const;

    bool m_has_payload = false;
};
