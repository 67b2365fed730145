#include "WPIDMost.h"

#include "PacketText.h"

WPIDMost::WPIDMost(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string WPIDMost::GetTypeString() const {
    return "Wireless Power ID ";
}

std::string WPIDMost::GetSummary() const {
    const auto& p = m_data;
    return "Wireless Power ID Most " + HexList({p[0], p[1], p[2]});
}
