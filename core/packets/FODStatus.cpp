#include "FODStatus.h"

#include "PacketText.h"

FODStatus::FODStatus(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FODStatus::GetTypeString() const {
    return "FOD Status Packet";
}

std::string FODStatus::GetSummary() const {
    const auto& p = m_data;
    return "Test0; Q = " + IntToText(p[1]);
}
