#include "EnableDataStreams.h"

#include "PacketText.h"

EnableDataStreams::EnableDataStreams(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string EnableDataStreams::GetTypeString() const {
    return "EnableDataStreams ";
}

std::string EnableDataStreams::GetSummary() const {
    const auto& p = m_data;
    return "Streams Bitmask " + HexList({p[0], p[1]});
}
