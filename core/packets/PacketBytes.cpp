/*
 * Copies packet bytes into the shared CMsgData fields: LoadPacket reads a record's byte array when
 * a packet object is built, and CopyPacketBytes copies from one object into a kept one.
 */
#include "PacketBytes.h"

#include <algorithm>
#include <iterator>

void LoadPacket(CMsgData& packet, const PacketBytes& bytes, int payloadLength, bool keepChecksum) {
    packet.m_header = bytes[0];
    std::copy_n(std::begin(bytes) + 1, payloadLength, std::begin(packet.m_data));
    // The checksum byte follows the payload, so with 7 payload bytes it is bytes[8].
    packet.m_checksum = keepChecksum ? bytes[payloadLength + 1] : 0;
    packet.m_data_length = static_cast<decltype(packet.m_data_length)>(payloadLength);
}

void CopyPacketBytes(CMsgData& target, const CMsgData& source, int payloadLength) {
    target.m_header = source.m_header;
    std::copy_n(std::begin(source.m_data), payloadLength, std::begin(target.m_data));
    target.m_checksum = source.m_checksum;
}
