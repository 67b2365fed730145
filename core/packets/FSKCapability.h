#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Transmitter packet 0x31: guaranteed and potential power of the transmitter.
class FSKCapability : public CMsgData {
public:
    static constexpr int kPayloadLength = 3;

    // A kept copy before any packet: no payload, empty summary and texts.
    FSKCapability();

    // Reads the header, 3 payload bytes from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit FSKCapability(const PacketBytes& b);

    // Keeps the last dispatched packet: header, payload, checksum and
    // whether a payload is present. Length, text, timing, facts and burst
    // stay as they were.
    void Assign(const FSKCapability& source);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // The payload, or null for an object built without packet bytes. A flag
    // rather than a stored pointer, so copies always see their own bytes.
    const uint8_t* Payload() const;

    bool m_has_payload = false;
};
