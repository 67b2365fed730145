#include "GeneralRequest.h"

#include "PacketText.h"

GeneralRequest::GeneralRequest(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string GeneralRequest::GetTypeString() const {
    switch (m_data[0]) {
    case 0x00: return "Power Transmitter Data Not Available";
    case 0x30: return "Request Tx ID";
    case 0x31: return "Request Tx Capability";
    default: return "Reserved";
    }
}

std::string GeneralRequest::GetSummary() const {
    const auto& p = m_data;
    (void)p;
    return {};
}
