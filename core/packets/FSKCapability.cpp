/*
 * Formats the transmitter capability packet and can serve as a kept copy. Assign takes the bytes
 * and the payload flag from the latest packet, while a default-built object has no payload and an
 * empty summary.
 */
#include "FSKCapability.h"

#include "PacketText.h"

#include <iterator>

FSKCapability::FSKCapability() = default;

FSKCapability::FSKCapability(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

void FSKCapability::Assign(const FSKCapability& source) {
    CopyPacketBytes(*this, source, kPayloadLength);
    m_has_payload = source.m_has_payload;
}

const uint8_t* FSKCapability::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string FSKCapability::GetTypeString() const {
    return "Power Transmitter Capability";
}

std::string FSKCapability::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    // The power fields count half watts in bits 5..0, so b0 0x0A gives 5 watts. b2 bit 1 is the
    // WPID flag and bit 0 is the Not Res Sens flag.
    return std::string("FSK ") + "Guaranteed " + FloatToText(0.5f * (p[0] & 0x3F)) + " W, " + "Potential " +
           FloatToText(0.5f * (p[1] & 0x3F)) + " W, " + "WPID " + IntToText((p[2] >> 1) & 1) + ", " +
           "Not Res Sens " + IntToText(p[2] & 1);
}
