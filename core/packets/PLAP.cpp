#include "PLAP.h"

#include "PacketText.h"

PLAP::PLAP(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string PLAP::GetTypeString() const {
    return "PLAP ";
}

std::string PLAP::GetSummary() const {
    const auto& p = m_data;
    return "FM: " + IntToText(p[1] * 256 + p[2]) + "DC: " + IntToText(p[3] * 256 + p[4]) + "TX: " +
           IntToText(p[5] * 256 + p[6]);
}
