#include "ExtendedIdentification.h"

#include "PacketText.h"

#include <iterator>

ExtendedIdentification::ExtendedIdentification() = default;

ExtendedIdentification::ExtendedIdentification(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

void ExtendedIdentification::Assign(const ExtendedIdentification& source) {
    CopyPacketBytes(*this, source, kPayloadLength);
    m_has_payload = source.m_has_payload;
}

const uint8_t* ExtendedIdentification::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string ExtendedIdentification::GetTypeString() const {
    return "ExtendedIdentification ";
}

std::string ExtendedIdentification::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    if (p[0] != 0xFE) {
        // Raw payload bytes, zero bytes and line ends included: kept by
        // length, never treated as a C string or a format.
        return std::string("Count ") + std::string(reinterpret_cast<const char*>(p), kPayloadLength);
    }
    const uint8_t reserved[] = {
        static_cast<uint8_t>(p[1] >> 5),
        static_cast<uint8_t>(((p[1] >> 1) & 0x0F) * 16 + (p[2] & 0x0F)),
        p[7],
    };
    return std::string("MPP Extended Identification: ") + "Mfg Rsvd: " +
           HexList({reserved[0], reserved[1], reserved[2]}) + "VRECT: " +
           HexList({static_cast<uint8_t>(p[2] >> 4), p[3]}) + "Alpha0 Rx: " + ByteToLowerHex(p[4]) +
           "Alpha1 Rx: " + ByteToLowerHex(p[5]) + "Alpha-Kth Rx: " + ByteToLowerHex(p[6]);
}
