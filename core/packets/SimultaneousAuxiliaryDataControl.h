#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Auxiliary data control of a data stream: receiver packet 0x48 and
// transmitter packet 0x4F (the transmitter form keeps its checksum too).
class SimultaneousAuxiliaryDataControl : public CMsgData {
public:
    static constexpr int kPayloadLength = 4;

    // Reads the header, 4 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit SimultaneousAuxiliaryDataControl(const PacketBytes& b);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // The payload, or null for an object built without packet bytes. A flag
    // rather than a stored pointer, so copies always see their own bytes.
    const uint8_t* Payload() const;

    bool m_has_payload = false;
};
