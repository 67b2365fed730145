#include "ChargeStatus.h"

#include "PacketText.h"

ChargeStatus::ChargeStatus(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string ChargeStatus::GetTypeString() const {
    return "ChargeStatus ";
}

std::string ChargeStatus::GetSummary() const {
    const auto& p = m_data;
    return IntToText(p[0]);
}
