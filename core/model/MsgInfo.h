#pragma once

#include "EventCommon.h"
#include "EventDevice.h"
#include "EventGroup.h"
#include "EventTimingSample.h"
#include "EventTimings.h"
#include "PacketInfo.h"
#include "PacketTiming.h"
#include "TriggerData.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One event: the unit the data hub produces, the event queue orders, the
// views show and the event file stores. Created on the heap and held by
// shared pointer; complete when its maker queues it. After that only the
// queue (m_queue_tick) and the numbering consumer change it.
class MsgInfo {
public:
    MsgInfo();
    ~MsgInfo();
    // Copies every field and section whole; the burst is shared, not copied.
    MsgInfo(const MsgInfo&) = default;
    MsgInfo& operator=(const MsgInfo&) = default;

    // id := n and the group's FirstEventNumber/lastEventNumber := n (widened
    // with its sign); common.eventNumber is the caller's to set. Returns n.
    int32_t SetEventNumber(int32_t n);

    // The start (µs) of what the event reports, on its stream's clock: its
    // burst's start, or, for an event without a burst, the start of the
    // packet it reports or comes from (a transmitter packet; the
    // Configuration behind the receiver status and contract), the carrier's
    // start of a Digital Ping, the start of a span of signal lost, or when a
    // CEP time-out happened. None when its maker gave none. The event queue
    // orders by it and the event log shows it.
    std::optional<int64_t> StartUs() const;

    // The event document: the section documents as JSON strings under their
    // keys, "str" as UTF-8, "type", "id" and "direction". No terminating zero.
    std::string ToJson() const;
    // Takes each member present with its exact JSON type; a text that is no
    // JSON object leaves the event unchanged. Texts from a file are data.
    void FromJson(const std::string& text);

    int32_t id = 0;
    EventCommon common;
    EventDevice device;
    EventGroup eventG;
    PacketInfo packet;
    // Second timing section; the program's own events leave it default.
    EventTimings timings;
    PacketTiming timing;
    EventTimingSample timingsample;
    // The packet's burst, shared with the packet record; not serialised.
    std::shared_ptr<TriggerData> m_trigger;
    // Start (µs) of the packet behind an event that has no burst (see
    // StartUs); not serialised.
    std::optional<int64_t> m_packet_start_us;
    // Tick count (ms) at which the event queue took the event; not serialised.
    int64_t m_queue_tick = 0;
    // The event text shown in the tree and the log.
    QString str;
    // Event type: a packet's header byte, or a code of EventCodes.h.
    uint32_t type = 0;
    // 0 none, 1 Tx (FSK), 2 Rx (ASK); key "direction", read only as 0..2
    // (0 otherwise, and for files that have no such key).
    uint32_t m_direction = 0;
};
