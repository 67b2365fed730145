#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x71: version, manufacturer and device of the receiver.
// Forming its summary also fills the three texts of the receiver-status event.
class Identification : public CMsgData {
public:
    static constexpr int kPayloadLength = 7;

    // A kept copy before any packet: no payload, empty summary and texts.
    Identification();

    // Reads the header, 7 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit Identification(const PacketBytes& b);

    // Keeps the last dispatched packet: header, payload, checksum, the texts and
    // whether a payload is present. Length, text, timing, facts and burst
    // stay as they were.
    void Assign(const Identification& source);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // The payload, or null for an object built without packet bytes. A flag
    // rather than a stored pointer, so copies always see their own bytes.
    const uint8_t* Payload() const;

    bool m_has_payload = false;
    // Written by every GetSummary (hence mutable); the receiver-status event
    // reads them.
    mutable std::string m_version_text;
    mutable std::string m_manufacturer_text;
    mutable std::string m_device_text;
};
