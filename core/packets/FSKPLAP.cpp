#include "FSKPLAP.h"

#include "PacketText.h"

FSKPLAP::FSKPLAP(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKPLAP::GetTypeString() const {
    return " Power Loss Accounting Parameters ";
}

std::string FSKPLAP::GetSummary() const {
    const auto& p = m_data;
    return "Constant used in Power Loss Accounting formula: " + HexList({p[0], p[1]});
}
