/*
 * Decodes the receiver's cloak request. The constructor loads the header, payload and checksum,
 * then builds the text from the type string and a reason looked up from the first payload byte.
 */
#include "CloakRequest.h"

#include "PacketText.h"

CloakRequest::CloakRequest(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string CloakRequest::GetTypeString() const {
    return "CloakRequest ";
}

std::string CloakRequest::GetSummary() const {
    const auto& p = m_data;
    static const char* const kReasons[] = {
        "Cloak: Generic",
        "Cloak: Forced",
        "Cloak: Thermally constrained",
        "Cloak: Insufficient Power",
        "Cloak: Coex Mitigation",
        "Cloak: End of Charge",
        "Cloak: PTx initiated",
        "Reserved",
    };
    // Masking with 0x07 keeps the index in 0..7, which matches the table's eight entries, so every
    // byte maps to an entry; for example 0x0D gives 5, Cloak: End of Charge.
    return kReasons[p[0] & 0x07];
}
