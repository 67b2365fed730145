#pragma once

#include "CallbackInterface.h"

// A partial packet callback: prints a line for control-error and
// received-power packets, ignores the other ping, configuration and
// charge-status kinds, and leaves the rest (the refused record, the newer and
// the transmitter's packets) to a subclass, so it stays abstract. Runs on
// whatever thread dispatches; takes no lock.
class CProcessCmd : public CallbackInterface {
public:
    CProcessCmd() = default;

    void OnSignalStrength(SignalStrength& packet) override;
    void OnEndPowerTransfer(EndPowerTransfer& packet) override;
    void OnPowerControlHoldOff(PowerControlHoldOff& packet) override;
    void OnConfiguration(Configuration& packet) override;
    void OnIdentification(Identification& packet) override;
    void OnExtendedIdentification(ExtendedIdentification& packet) override;
    void OnReserved(CMsgData& packet) override;
    // "recv msg: <type name>\r\n" on standard output.
    void OnControlError(ControlError& packet) override;
    void OnReceivedPower(ReceivedPower& packet) override;
    void OnChargeStatus(ChargeStatus& packet) override;

protected:
    ~CProcessCmd() = default;
};
