/*
 * Formats the transmitter identification packet. The payload flag is set before the summary is
 * formed, so Payload yields the loaded bytes.
 */
#include "FSKIdentification.h"

#include "PacketText.h"

#include <iterator>

FSKIdentification::FSKIdentification(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

const uint8_t* FSKIdentification::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string FSKIdentification::GetTypeString() const {
    return "Power Transmitter Identification";
}

std::string FSKIdentification::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    // The b0 nibbles give the version, so 0x12 shows v1.2; b1 then b2 form the manufacturer code
    // in lower-case hex.
    return "v" + IntToText(p[0] >> 4) + "." + IntToText(p[0] & 0x0F) + ", " + "Mfr=0x" + ByteToLowerHex(p[1]) +
           ByteToLowerHex(p[2]);
}
