#pragma once

#include <memory>

class CMsgData;
class SignalStrength;
class EndPowerTransfer;
class PowerControlHoldOff;
class Configuration;
class Identification;
class ExtendedIdentification;
class ControlError;
class ReceivedPower;
class ChargeStatus;
class ReceivedPower1_2_2;
class GeneralRequest;
class Renegotiate;
class SpecificRequest;
class FODStatus;
class WPIDMost;
class WPIDLast;
class REPORT_PLA;
class ExControlError;
class SimultaneousDataStreamResponse;
class SimultaneousAuxiliaryDataControl;
class FSKDataNotAvailable;
class FSKIdentification;
class FSKCapability;
class FSKChargeStatus;

// Receiver of dispatched packets: one operation per packet kind, called once
// per dispatched record on the dispatching (GUI) thread. The order of the
// operations is fixed. Packet objects live only for the call: an
// implementation copies what it keeps. Nothing is ever deleted through this
// interface, hence the protected destructor.
class CallbackInterface {
public:
    // A record refused by the dispatcher (failed check, ASK header 0, or a
    // derived dispatcher's Accept): the decoder's record itself.
    virtual void OnChecksumError(std::shared_ptr<CMsgData> record) = 0;
    virtual void OnSignalStrength(SignalStrength& packet) = 0;
    virtual void OnEndPowerTransfer(EndPowerTransfer& packet) = 0;
    virtual void OnPowerControlHoldOff(PowerControlHoldOff& packet) = 0;
    virtual void OnConfiguration(Configuration& packet) = 0;
    virtual void OnIdentification(Identification& packet) = 0;
    virtual void OnExtendedIdentification(ExtendedIdentification& packet) = 0;
    // No packet kind maps here; the dispatcher never calls it.
    virtual void OnReserved(CMsgData& packet) = 0;
    virtual void OnControlError(ControlError& packet) = 0;
    virtual void OnReceivedPower(ReceivedPower& packet) = 0;
    virtual void OnChargeStatus(ChargeStatus& packet) = 0;
    virtual void OnReceivedPower1_2_2(ReceivedPower1_2_2& packet) = 0;
    virtual void OnGeneralRequest(GeneralRequest& packet) = 0;
    virtual void OnRenegotiate(Renegotiate& packet) = 0;
    virtual void OnSpecificRequest(SpecificRequest& packet) = 0;
    virtual void OnFODStatus(FODStatus& packet) = 0;
    virtual void OnWPIDMost(WPIDMost& packet) = 0;
    virtual void OnWPIDLast(WPIDLast& packet) = 0;
    virtual void OnReportPLA(REPORT_PLA& packet) = 0;
    // A valid record whose header no packet class of its direction takes.
    virtual void OnProprietary(std::shared_ptr<CMsgData> record) = 0;
    virtual void OnExControlError(ExControlError& packet) = 0;
    virtual void OnSimultaneousDataStreamResponse(SimultaneousDataStreamResponse& packet) = 0;
    // Receiver header 0x48 only; the transmitter's 0x4F goes to OnOtherPacket.
    virtual void OnSimultaneousAuxiliaryDataControl(SimultaneousAuxiliaryDataControl& packet) = 0;
    virtual void OnFSKDataNotAvailable(FSKDataNotAvailable& packet) = 0;
    virtual void OnFSKIdentification(FSKIdentification& packet) = 0;
    virtual void OnFSKCapability(FSKCapability& packet) = 0;
    virtual void OnFSKChargeStatus(FSKChargeStatus& packet) = 0;
    // Every known packet kind without an operation of its own.
    virtual void OnOtherPacket(CMsgData& packet) = 0;

protected:
    ~CallbackInterface() = default;
};
