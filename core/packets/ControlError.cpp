#include "ControlError.h"

#include "PacketText.h"

ControlError::ControlError(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string ControlError::GetTypeString() const {
    return "ControlError ";
}

std::string ControlError::GetSummary() const {
    const auto& p = m_data;
    // The payload is a signed percentage of the wanted operating point.
    return OneDecimalText(static_cast<float>(static_cast<int8_t>(p[0]))) + "%";
}
