#include "WPIDLast.h"

#include "PacketText.h"

WPIDLast::WPIDLast(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string WPIDLast::GetTypeString() const {
    return "Wireless Power ID ";
}

std::string WPIDLast::GetSummary() const {
    const auto& p = m_data;
    return "Wireless Power ID Last " + HexList({p[0], p[1], p[2]});
}
