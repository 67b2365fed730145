/*
 * A test double for CallbackInterface that maps each override to a fixed slot number and appends
 * one Call per invocation to calls, in call order. Slots 0 and 19 receive a shared record, which
 * the Call holds on to. Every other slot receives a packet reference, whose type string, summary
 * and fields are copied. The optional during hook lets a test act on the live packet inside the
 * call.
 */
#pragma once

#include "AllPackets.h"
#include "CallbackInterface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace packettest {

// One call the dispatcher made.
struct Call {
    // A value of -1 stays only on a default-built Call. Recorded calls carry 0 to 27.
    int slot = -1;
    std::shared_ptr<CMsgData> record;  // slots 0 and 19 only
    // Slots with a packet object: what it held during the call.
    std::string name;
    std::string summary;
    std::string text;
    // These stay at -1 for the record slots, whose Call copies no packet fields.
    int header = -1;
    int checksum = -1;
    int dataLength = -1;
    int kind = -1;
    PacketTiming timing;
    PacketInfo info;
    // Shares the packet's trigger object instead of copying its contents, so later changes to that
    // object show here.
    std::shared_ptr<TriggerData> trigger;
};

// A CallbackInterface that records every call with its slot number.
class RecordingCallback : public CallbackInterface {
public:
    // Index i is the i-th call made.
    std::vector<Call> calls;
    // Runs inside each packet call, while the object is alive.
    std::function<void(int slot, CMsgData& packet)> during;

    // Slots follow declaration order, from 0 here to 27 for OnOtherPacket, and each number is used
    // once.
    void OnChecksumError(std::shared_ptr<CMsgData> record) override { Record(0, std::move(record)); }
    void OnSignalStrength(SignalStrength& p) override { Packet(1, p); }
    void OnEndPowerTransfer(EndPowerTransfer& p) override { Packet(2, p); }
    void OnPowerControlHoldOff(PowerControlHoldOff& p) override { Packet(3, p); }
    void OnConfiguration(Configuration& p) override { Packet(4, p); }
    void OnIdentification(Identification& p) override { Packet(5, p); }
    void OnExtendedIdentification(ExtendedIdentification& p) override { Packet(6, p); }
    // This handler takes the base CMsgData, as OnOtherPacket does. Slot 7 versus 27 tells the two
    // apart.
    void OnReserved(CMsgData& p) override { Packet(7, p); }
    void OnControlError(ControlError& p) override { Packet(8, p); }
    void OnReceivedPower(ReceivedPower& p) override { Packet(9, p); }
    void OnChargeStatus(ChargeStatus& p) override { Packet(10, p); }
    void OnReceivedPower1_2_2(ReceivedPower1_2_2& p) override { Packet(11, p); }
    void OnGeneralRequest(GeneralRequest& p) override { Packet(12, p); }
    void OnRenegotiate(Renegotiate& p) override { Packet(13, p); }
    void OnSpecificRequest(SpecificRequest& p) override { Packet(14, p); }
    void OnFODStatus(FODStatus& p) override { Packet(15, p); }
    void OnWPIDMost(WPIDMost& p) override { Packet(16, p); }
    void OnWPIDLast(WPIDLast& p) override { Packet(17, p); }
    void OnReportPLA(REPORT_PLA& p) override { Packet(18, p); }
    void OnProprietary(std::shared_ptr<CMsgData> record) override { Record(19, std::move(record)); }
    void OnExControlError(ExControlError& p) override { Packet(20, p); }
    void OnSimultaneousDataStreamResponse(SimultaneousDataStreamResponse& p) override { Packet(21, p); }
    void OnSimultaneousAuxiliaryDataControl(SimultaneousAuxiliaryDataControl& p) override { Packet(22, p); }
    void OnFSKDataNotAvailable(FSKDataNotAvailable& p) override { Packet(23, p); }
    void OnFSKIdentification(FSKIdentification& p) override { Packet(24, p); }
    void OnFSKCapability(FSKCapability& p) override { Packet(25, p); }
    void OnFSKChargeStatus(FSKChargeStatus& p) override { Packet(26, p); }
    void OnOtherPacket(CMsgData& p) override { Packet(27, p); }

private:
    // Each helper appends exactly one Call per invocation.
    void Record(int slot, std::shared_ptr<CMsgData> record);
    void Packet(int slot, CMsgData& packet);
};

}  // namespace packettest
