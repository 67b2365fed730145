#include "GeneralRequest.h"

#include "PacketText.h"
#include "QiHeaders.h"

GeneralRequest::GeneralRequest(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string GeneralRequest::GetTypeString() const {
    switch (m_data[0]) {
    // The byte is the header of the transmitter packet asked for.
    case TxHeader::FSKDataNotAvailable: return "Power Transmitter Data Not Available";
    case TxHeader::FSKIdentification: return "Request Tx ID";
    case TxHeader::FSKCapability: return "Request Tx Capability";
    default: return "Reserved";
    }
}

std::string GeneralRequest::GetSummary() const {
    const auto& p = m_data;
    (void)p;
    return {};
}
