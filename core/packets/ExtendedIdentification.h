#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x81: the extended identification (MPP form when b0 is 0xFE).
class ExtendedIdentification : public CMsgData {
public:
    static constexpr int kPayloadLength = 8;

    // A kept copy before any packet: no payload, empty summary and texts.
    ExtendedIdentification();

    // Reads the header, 8 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit ExtendedIdentification(const PacketBytes& b);

    // Keeps the last dispatched packet: header, payload, checksum and
    // whether a payload is present. Length, text, timing, facts and burst
    // stay as they were.
    void Assign(const ExtendedIdentification& source);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // The payload, or null for an object built without packet bytes. A flag
    // rather than a stored pointer, so copies always see their own bytes.
    const uint8_t* Payload() const;

    bool m_has_payload = false;
};
