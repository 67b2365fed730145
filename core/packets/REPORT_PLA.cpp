/*
 * Turns the report packet into a summary chosen by the top three bits of b0.
 */
#include "REPORT_PLA.h"

#include "PacketText.h"

REPORT_PLA::REPORT_PLA(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string REPORT_PLA::GetTypeString() const {
    return "Report ";
}

std::string REPORT_PLA::GetSummary() const {
    const auto& p = m_data;
    switch (p[0] >> 5) {
    case 0:
        // Low two bits equal to 2 select the PRx identification: the low six bits of b1, then b2,
        // then the top three bits of b3, printed as a hex list.
        if ((p[0] & 0x03) == 2) {
            return "select:0 PRx Identification " +
                   HexList({static_cast<uint8_t>(p[1] & 0x3F), p[2], static_cast<uint8_t>(p[3] >> 5)});
        }
        return "select:0 Reserved";
    case 1:
        // Both are big-endian words: b1 = 0x01 and b2 = 0xF4 give 500mW.
        return "select:1 Power Loss Accounting " + IntToText(p[1] * 256 + p[2]) + "mW " + "PRECT: " +
               IntToText(p[3] * 256 + p[4]) + "mW";
    default: return "Reserved";
    }
}
