#pragma once

#include "PacketInfo.h"
#include "PacketTiming.h"
#include "TriggerData.h"

#include <cstdint>
#include <memory>
#include <string>

// One decoded Qi packet, in two uses of one layout:
// - a packet record, made by a decoder (MakePacketRecord): m_data holds the
//   bytes as decoded, header first and checksum last, m_header/m_checksum 0;
// - the base of the packet classes: m_header, the payload from m_data[0],
//   m_checksum, the class's payload length and its text.
// A record is filled completely before it is queued and never changed after;
// it travels by shared pointer. The burst is shared, never copied.
class CMsgData {
public:
    // A record holds at most this many bytes, header to checksum.
    static constexpr int kMaxDataBytes = 50;

    CMsgData();
    // Virtual although no packet object is deleted through a base pointer:
    // it costs nothing and keeps that mistake safe.
    virtual ~CMsgData();
    CMsgData(const CMsgData&) = default;
    CMsgData& operator=(const CMsgData&) = default;

    // The packet's name text; empty for a plain record.
    virtual std::string GetTypeString() const;
    // The decoded field values as text; empty for a plain record.
    virtual std::string GetSummary() const;

    uint8_t m_header = 0;
    uint8_t m_data[kMaxDataBytes] = {};
    uint8_t m_checksum = 0;
    // Bytes used in m_data; never more than kMaxDataBytes.
    uint8_t m_data_length = 0;
    // 8-bit packet text: name followed by summary (packet objects only).
    std::string m_text;
    // Direction::Tx (FSK, transmitter to receiver) or Direction::Rx (ASK,
    // receiver to transmitter), as an event's direction.
    int32_t m_kind = 0;
    // True only for an FSK 8-bit response pattern.
    bool m_is_response = false;
    PacketTiming m_timing;
    PacketInfo m_packet_info;
    // The burst the packet came from; empty when the decoder keeps none.
    std::shared_ptr<TriggerData> m_trigger;
};
