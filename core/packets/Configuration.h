#pragma once

#include "CMsgData.h"
#include "PacketBytes.h"

#include <cstdint>
#include <string>

// Receiver packet 0x51: the receiver's configuration. Forming its summary also
// fills the contract texts and teaches the FSK demodulator the polarity.
class Configuration : public CMsgData {
public:
    static constexpr int kPayloadLength = 5;

    // A kept copy before any packet: no payload, empty summary and texts.
    Configuration();

    // Reads the header, 5 payload bytes and the checksum from a record's 50-byte
    // array (bytes past the decode are 0) and forms the packet text.
    explicit Configuration(const PacketBytes& b);

    // Keeps the last dispatched packet: header, payload, checksum, the texts and
    // whether a payload is present. Length, text, timing, facts and burst
    // stay as they were.
    void Assign(const Configuration& source);

    std::string GetTypeString() const override;
    std::string GetSummary() const override;

    // The payload, or null for an object built without packet bytes. A flag
    // rather than a stored pointer, so copies always see their own bytes.
    const uint8_t* Payload() const;

    bool m_has_payload = false;
    // Written by every GetSummary (hence mutable); the receiver-status and
    // contract events read them.
    mutable std::string m_max_power_text;
    mutable std::string m_guaranteed_power_text;
    mutable std::string m_contract_text;
};
