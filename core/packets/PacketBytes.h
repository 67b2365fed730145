#pragma once

#include "CMsgData.h"

#include <cstdint>

// The packet bytes a packet class is built from: always a record's whole
// fixed-size byte array (header, payload, checksum, then zeros), never a
// buffer cut to the decoded length, so every class may read its full payload
// and checksum whatever was decoded.
using PacketBytes = uint8_t[CMsgData::kMaxDataBytes];

// Fills the CMsgData part of a packet object from packet bytes: header,
// `payloadLength` payload bytes from index 0, the checksum byte that follows
// them when `keepChecksum` (receiver classes), and the payload length.
void LoadPacket(CMsgData& packet, const PacketBytes& bytes, int payloadLength, bool keepChecksum);

// The part of a kept packet that a later dispatch replaces: header, the
// first `payloadLength` payload bytes and the checksum.
void CopyPacketBytes(CMsgData& target, const CMsgData& source, int payloadLength);
