#include "FSKErrorStatus.h"

#include "PacketText.h"

FSKErrorStatus::FSKErrorStatus(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKErrorStatus::GetTypeString() const {
    return "Error Status ";
}

std::string FSKErrorStatus::GetSummary() const {
    const auto& p = m_data;
    switch (p[0] & 0x03) {
    case 0: return "FSK Error Status : No Error";
    case 1: return "FSK Error Status : Unable to compute k-est";
    default: return "FSK Reseved";
    }
}
