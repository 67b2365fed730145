#include "FSKEDS.h"

#include "PacketText.h"

FSKEDS::FSKEDS(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKEDS::GetTypeString() const {
    return " Enabled Data Streams ";
}

std::string FSKEDS::GetSummary() const {
    const auto& p = m_data;
    return "Streams Bitmask " + HexList({p[0], p[1]});
}
