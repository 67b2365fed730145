#include "SignalStrength.h"

#include "PacketText.h"

SignalStrength::SignalStrength(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string SignalStrength::GetTypeString() const {
    return "SignalStrength ";
}

std::string SignalStrength::GetSummary() const {
    const auto& p = m_data;
    // Computed in single precision on purpose: 255 must read 99.6094.
    const float percent = 100.0f * static_cast<float>(p[0]) / 256.0f;
    return FloatToText(percent);
}
