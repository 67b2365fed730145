#pragma once

#include "CMsgData.h"
#include "Configuration.h"
#include "ExtendedIdentification.h"
#include "FSKCapability.h"
#include "Identification.h"
#include "PacketClock.h"

#include <cstdint>
#include <memory>

class CallbackInterface;

// The packet dispatcher: refuses records that failed decoding, builds the
// packet object of a record's class (chosen by direction and header byte),
// completes it with the record's kind, timing, facts and burst and hands it to
// one CallbackInterface operation. It keeps the last Configuration,
// Identification, ExtendedIdentification and FSKCapability it dispatched and
// the connection's maximum power.
//
// No lock of its own: dispatching, the callbacks and Reset must be serialised
// by the owner (the data hub's dispatch mutex).
class CInterface {
public:
    // `clock` ends the text of ReceivedPower1_2_2 packets (local wall clock
    // by default).
    explicit CInterface(ClockText clock = LocalClockText);
    virtual ~CInterface() = default;

    // Dispatches one record (see the class comment). Without a callback the
    // record is dropped after a line on standard output.
    virtual void Dispatch(std::shared_ptr<CMsgData> record);
    // Filter hook for derived dispatchers; a refused record goes to
    // OnChecksumError. This one accepts everything.
    virtual bool Accept(std::shared_ptr<CMsgData> record);
    // The receiver of dispatched packets, not owned.
    virtual void SetCallback(CallbackInterface* callback);
    // The data hub's entry: dispatches through the virtual table.
    virtual void Submit(std::shared_ptr<CMsgData> record);

    // False for an ASK record with header byte 0 and for any record whose
    // status is not "NoError". The header is the record's first data byte.
    bool IsValid(std::shared_ptr<CMsgData> record);
    // Empties the four kept packets; the maximum power stays.
    void Reset();
    void SetMaxPower(int64_t watts);
    // The maximum power in whole watts (truncated).
    int64_t GetMaxPower();

    CallbackInterface* m_callback = nullptr;
    Configuration m_configuration;
    Identification m_identification;
    ExtendedIdentification m_extended_identification;
    FSKCapability m_fsk_capability;
    // Watts; 5 until a packet event sets it.
    float m_max_power = 5.0f;

private:
    ClockText m_clock;
};
