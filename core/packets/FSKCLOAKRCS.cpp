/*
 * Formats a transmitter packet that carries either a cloak reason or a regulation control status,
 * chosen by the high nibble of b0. The type string and the summary make the same choice.
 */
#include "FSKCLOAKRCS.h"

#include "PacketText.h"

FSKCLOAKRCS::FSKCLOAKRCS(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKCLOAKRCS::GetTypeString() const {
    // High nibble 0 means cloak and 3 means regulation status; every other value is shown as
    // Reserved.
    switch (m_data[0] >> 4) {
    case 0: return "Cloak Request  ";
    case 3: return "Regulation Control Status ";
    default: return "Reserved ";
    }
}

std::string FSKCLOAKRCS::GetSummary() const {
    const auto& p = m_data;
    static const char* const kCloak[] = {
        "Cloak: Generic",
        "Reserved",
        "Cloak: Thermally constrained",
        "Cloak: Insufficient Power",
        "Cloak: Coex Mitigation",
    };
    static const char* const kRegulation[] = {
        "Normal operation",
        "Reached maximum allocated power",
        "System protections enabled",
        "Reached maximum supported voltage",
        "Reached minimum supported voltage",
    };
    // The low nibble indexes a five-entry table, with "Reserved" passed for nibbles 5..15. For
    // example, b0 0x32 gives System protections enabled.
    switch (p[0] >> 4) {
    case 0: return TextAt(kCloak, p[0] & 0x0F, "Reserved");
    case 3: return TextAt(kRegulation, p[0] & 0x0F, "Reserved");
    default: return "Reserved ";
    }
}
