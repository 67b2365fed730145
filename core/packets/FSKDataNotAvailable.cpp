#include "FSKDataNotAvailable.h"

#include "PacketText.h"

FSKDataNotAvailable::FSKDataNotAvailable(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKDataNotAvailable::GetTypeString() const {
    return "Power Transmitter Data Not Available";
}

std::string FSKDataNotAvailable::GetSummary() const {
    const auto& p = m_data;
    (void)p;
    return "FSK ";
}
