/*
 * Turns the receiver's end power transfer packet into text: the type string followed by the reason
 * named by the first payload byte.
 */
#include "EndPowerTransfer.h"

#include "PacketText.h"

EndPowerTransfer::EndPowerTransfer(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string EndPowerTransfer::GetTypeString() const {
    return "EndPowerTransfer ";
}

std::string EndPowerTransfer::GetSummary() const {
    const auto& p = m_data;
    static const char* const kReasons[] = {
        "Unknown",
        "Charge Complete",
        "Internal Fault",
        "Over Temperature",
        "Over Voltage",
        "Over Current",
        "Batter Failure",
        "Reconfigure",
        "No response",
        "No Digital Ping until the user has removed the Power Receiver",
        "aborted negotiation",
        "restart",
        "re-ping",
        "NFC tag",
        "NFC Tag Protection for further information",
    };
    // The table covers codes 0 through 14, and the byte is passed unmasked, with "Reserved" given
    // as the text for codes past the table, such as 0x0F.
    return TextAt(kReasons, p[0], "Reserved");
}
