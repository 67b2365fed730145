#include "ExControlError.h"

#include "PacketText.h"

ExControlError::ExControlError(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string ExControlError::GetTypeString() const {
    return "ExControlError ";
}

std::string ExControlError::GetSummary() const {
    const auto& p = m_data;
    // The payload is a signed percentage of the wanted operating point.
    return OneDecimalText(static_cast<float>(static_cast<int8_t>(p[0]))) + "%";
}
