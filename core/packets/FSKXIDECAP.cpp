/*
 * Formats the transmitter's extended identification or extended capabilities packet. The form is
 * picked by the high nibble of b0 in both the type string and the summary, and other nibbles print
 * Reserved.
 */
#include "FSKXIDECAP.h"

#include "PacketText.h"

FSKXIDECAP::FSKXIDECAP(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKXIDECAP::GetTypeString() const {
    switch (m_data[0] >> 4) {
    case 0: return "Extended Power Transmitter Identification ";
    case 1: return "Extended Power Transmitter Extended Capabilities ";
    default: return "Reserved ";
    }
}

std::string FSKXIDECAP::GetSummary() const {
    const auto& p = m_data;
    static const char* const kLimits[] = {
        "No Limit",
        "Reserved",
        "Foreign Object Presence",
        "Brown-Out Protection",
        "Over Temperature",
        "Maximum Inverter Voltage Reached",
        "Over Current",
        "Maximum Available Power",
    };
    switch (p[0] >> 4) {
    case 0:
        // The device identifier spans b4 bits 5..0, all of b5 and b6 bits 7..3; the manufacturer
        // reserved field takes b6 bits 2..0, b7 and b8.
        return "Device Identifier: " +
               HexList({static_cast<uint8_t>(p[4] & 0x3F), p[5], static_cast<uint8_t>(p[6] >> 3)}) +
               "Mfg Reserved: " + HexList({static_cast<uint8_t>(p[6] & 0x07), p[7], p[8]});
    case 1:
        // Each load power is a 10-bit mW value made from two low bits and the next byte, so b1
        // 0x01 and b2 0xF4 give 500mW. The limit reason is the low nibble of b5, and b6 holds the
        // buffer size in bits 5..3 and the stream count in bits 2..0.
        return "Potential Load Power: " + IntToText((p[1] & 0x03) * 256 + p[2]) + "mW" +
               "Negotiable Load Power: " + IntToText((p[3] & 0x03) * 256 + p[4]) + "mW" +
               "Power Limit Reason:" + TextAt(kLimits, p[5] & 0x0F, "Reseved") +
               "Buffer SIze: " + IntToText((p[6] >> 3) & 0x07) +
               "Concurrent Data Streams:" + IntToText(p[6] & 0x07);
    default: return "Reserved ";
    }
}
