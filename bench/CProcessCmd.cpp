/*
 * Implements the partial packet callback: control-error and received-power packets print one line
 * each through PrintReceived, and the other kinds defined here are ignored.
 */
#include "CProcessCmd.h"

#include "ControlError.h"
#include "ReceivedPower.h"

#include <cstdio>

namespace {

void PrintReceived(const CMsgData& packet) { std::printf("recv msg: %s\r\n", packet.GetTypeString().c_str()); }

}  // namespace

// Empty bodies: these packet kinds are accepted and dropped without any output.
void CProcessCmd::OnSignalStrength(SignalStrength&) {}
void CProcessCmd::OnEndPowerTransfer(EndPowerTransfer&) {}
void CProcessCmd::OnPowerControlHoldOff(PowerControlHoldOff&) {}
void CProcessCmd::OnConfiguration(Configuration&) {}
void CProcessCmd::OnIdentification(Identification&) {}
void CProcessCmd::OnExtendedIdentification(ExtendedIdentification&) {}
void CProcessCmd::OnReserved(CMsgData&) {}
// The two kinds that print, both through the one shared format.
void CProcessCmd::OnControlError(ControlError& packet) { PrintReceived(packet); }
void CProcessCmd::OnReceivedPower(ReceivedPower& packet) { PrintReceived(packet); }
void CProcessCmd::OnChargeStatus(ChargeStatus&) {}
