/*
 * Formats the receiver's extended capabilities packet. The constructor sets the payload flag
 * before forming the summary, so Payload returns the loaded bytes instead of null.
 */
#include "ExtendedPowerReceiverCapabilities.h"

#include "PacketText.h"

#include <iterator>

ExtendedPowerReceiverCapabilities::ExtendedPowerReceiverCapabilities(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

const uint8_t* ExtendedPowerReceiverCapabilities::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string ExtendedPowerReceiverCapabilities::GetTypeString() const {
    return "Extended Power Receiver Capabilities ";
}

std::string ExtendedPowerReceiverCapabilities::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    // Each field is a bit slice printed as lower-case hex: b3 bits 7..4, b5 bits 2..0 and bits
    // 5..3, and all of b7. For b5 0x1A this gives 2 concurrent streams and a buffer size of 3.
    return std::string("MPP Extended Identification: ") + "Minimum Charging Power Level: " +
           ByteToLowerHex(p[3] >> 4) + "Concurrent Data Streams: " + ByteToLowerHex(p[5] & 0x07) +
           "Data Stream Buffer Size: " + ByteToLowerHex((p[5] >> 3) & 0x07) + "Mfg Rsvd: " + ByteToLowerHex(p[7]);
}
