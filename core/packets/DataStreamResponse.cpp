/*
 * Maps the receiver's data stream response byte to a fixed text naming its answer to the
 * transmitter's last data packet.
 */
#include "DataStreamResponse.h"

#include "PacketText.h"

DataStreamResponse::DataStreamResponse(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string DataStreamResponse::GetTypeString() const {
    return "DataStreamResponse ";
}

std::string DataStreamResponse::GetSummary() const {
    const auto& p = m_data;
    // Only the codes 0x00, 0x33, 0x55 and 0xFF have texts; any other byte yields an empty summary,
    // so the packet text is the type string alone.
    switch (p[0]) {
    case 0x00: return "nak--indicates that the last received Power Transmitter data packet has been rejected";
    case 0x33: return "poll--invites the Power Transmitter to send any data packet";
    case 0x55:
        return std::string("nd--") + kEmDash +
               "indicates that the last received Power Transmitter data packet was not expected";
    case 0xFF: return "ack--confirms that the last received Power Transmitter data packet has been processed properly";
    default: return {};
    }
}
