#pragma once

#include "CMsgData.h"
#include "TriggerData.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// What a decoder knows about one decoded packet or response pattern.
struct PacketDecode {
    // The decoded bytes, header first and checksum last (a response
    // pattern: its one byte). May be null when count is 0.
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    // True: "NoError"; false: "Error" (a failed checksum or parity test).
    bool good = false;
    // Direction::Tx (FSK) or Direction::Rx (ASK).
    int32_t kind = 0;
    bool isResponse = false;
    // ASK: the preamble count; FSK: 0.
    int64_t preambleCount = 0;
    // The burst's start and end, microseconds.
    int64_t startUs = 0;
    int64_t endUs = 0;
    // Operating frequency handed in with the burst, Hz.
    int64_t carrierHz = 0;
    // Kept in the record; empty where the decoder gives none.
    std::shared_ptr<TriggerData> burst;
};

// Makes the packet record of one decode; both decoders use it for every
// record, accepted or failed. A decode longer than a record holds keeps its
// first CMsgData::kMaxDataBytes bytes and becomes an "Error" record, so a
// noisy burst can never write past m_data. Callable from any thread; the
// caller queues the result.
std::shared_ptr<CMsgData> MakePacketRecord(const PacketDecode& decode);
