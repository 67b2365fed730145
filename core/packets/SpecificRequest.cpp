/*
 * Decodes a negotiation request into a summary selected by the type in b0, with its value in b1. A
 * Guaranteed Power request also stores that power in a field for later readers.
 */
#include "SpecificRequest.h"

#include "PacketText.h"

SpecificRequest::SpecificRequest(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string SpecificRequest::GetTypeString() const {
    return "Specific Request ";
}

std::string SpecificRequest::GetSummary() const {
    const auto& p = m_data;
    const uint8_t value = p[1];
    switch (p[0]) {
    case 0x00: return "End Negotiation: count=" + IntToText(value);
    case 0x01:
        // The text keeps the half watt but the field does not: b1 = 15 reads "7.5 W" and stores 7.
        m_guaranteed_power = static_cast<float>(value / 2);
        return "Guaranteed Power " + FloatToText(0.5f * value) + " W";
    case 0x02: return "Received Power Packet Type 0x" + ByteToLowerHex(value);
    case 0x03:
        // Polarity is bit 2 of b1 and the depth is bits 1..0.
        return std::string("FSK Parameters ") + "with Polarity:" + IntToText((value >> 2) & 1) +
               " depth:" + IntToText(value & 0x03);
    case 0x04: return "Maximum Power " + IntToText(value / 2);
    case 0xF0:
        return (value & 0x03) == 1 ? "Frequency Selection 360KHz" : "Frequency Selection Reserved";
    // b1 counts steps of 100 mW, so 3 gives 300 mW.
    case 0xF3: return "Power level " + IntToText(value * 100) + " mW";
    case 0xF5: return "Cloak Ping Delay - Low Byte " + IntToText(value);
    case 0xF6:
        return (value & 0x01) ? "Power Control Profile: Low-K power profile"
                              : "Power Control Profile: Default profile selected";
    case 0xF7: return "Cloak Ping Delay - High Byte " + IntToText(value & 0x03);
    // The low nibble counts steps of 100 ms: b1 = 0x05 gives 500 ms.
    case 0xF8: return "Cloak Detect Ping Delay: " + IntToText((value & 0x0F) * 100) + " ms";
    default: return "Reserved";
    }
}
