/*
 * Builds a CMsgData record from one packet decode. It copies up to kMaxDataBytes payload bytes and
 * fills the packet info's hex text, byte count, status and preamble count. Timing, response flag,
 * kind and burst come straight from the decode.
 */
#include "MakePacketRecord.h"

#include "CUtil.h"

#include <algorithm>
#include <cstring>

std::shared_ptr<CMsgData> MakePacketRecord(const PacketDecode& decode)
{
    auto record = std::make_shared<CMsgData>();
    // Null bytes count as an empty payload, whatever count says.
    const size_t count = decode.bytes == nullptr ? 0 : decode.count;
    const size_t kept = std::min(count, static_cast<size_t>(CMsgData::kMaxDataBytes));
    if (kept > 0) {
        std::memcpy(record->m_data, decode.bytes, kept);
    }
    record->m_data_length = static_cast<uint8_t>(kept);

    PacketInfo& info = record->m_packet_info;
    info.PacketData = CUtil::HexString(record->m_data, static_cast<int>(kept));
    info.numbytesInPacket = static_cast<int64_t>(kept);
    // A payload cut to kMaxDataBytes makes kept differ from count, so the packet is marked "Error"
    // even when the decode was good.
    info.Status = (decode.good && kept == count) ? "NoError" : "Error";
    info.premambleCount = decode.preambleCount;

    record->m_timing = PacketTiming::FromBurst(decode.startUs, decode.endUs, decode.carrierHz);
    record->m_is_response = decode.isResponse;
    record->m_kind = decode.kind;
    record->m_trigger = decode.burst;
    return record;
}
