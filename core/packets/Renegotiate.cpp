#include "Renegotiate.h"

#include "PacketText.h"

Renegotiate::Renegotiate(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string Renegotiate::GetTypeString() const {
    return "Renegotiate ";
}

std::string Renegotiate::GetSummary() const {
    const auto& p = m_data;
    (void)p;
    return "Renegotiate";
}
