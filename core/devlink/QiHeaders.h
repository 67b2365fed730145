#pragma once

#include <cstdint>

// The header bytes of the Qi packets this program knows, named after their
// packet classes. The two directions reuse header values for different
// packets (0x01, 0x31), so each has its own set: a header means something only
// together with its direction. Here rather than beside the packet classes so
// the signal generator and the simulated device speak the same names.

// Packets of the power receiver (ASK).
namespace RxHeader {
constexpr uint8_t SignalStrength = 0x01;
constexpr uint8_t EndPowerTransfer = 0x02;
constexpr uint8_t ControlError = 0x03;
constexpr uint8_t ReceivedPower = 0x04;
constexpr uint8_t ChargeStatus = 0x05;
constexpr uint8_t PowerControlHoldOff = 0x06;
constexpr uint8_t GeneralRequest = 0x07;
constexpr uint8_t Renegotiate = 0x09;
constexpr uint8_t DataStreamResponse = 0x15;
constexpr uint8_t CloakRequest = 0x18;
constexpr uint8_t ExControlError = 0x19;
constexpr uint8_t SpecificRequest = 0x20;
constexpr uint8_t FODStatus = 0x22;
constexpr uint8_t GetRequest = 0x28;
constexpr uint8_t EnableDataStreams = 0x29;
constexpr uint8_t ReceivedPower1_2_2 = 0x31;
constexpr uint8_t SimultaneousDataStreamResponse = 0x38;
constexpr uint8_t SimultaneousAuxiliaryDataControl = 0x48;
constexpr uint8_t Configuration = 0x51;
constexpr uint8_t WPIDMost = 0x54;
constexpr uint8_t WPIDLast = 0x55;
constexpr uint8_t REPORT_PLA = 0x58;
constexpr uint8_t Identification = 0x71;
constexpr uint8_t PLAP = 0x78;
constexpr uint8_t ExtendedIdentification = 0x81;
constexpr uint8_t ExtendedPowerReceiverCapabilities = 0x84;
}  // namespace RxHeader

// Packets of the power transmitter (FSK).
namespace TxHeader {
constexpr uint8_t FSKDataNotAvailable = 0x00;
constexpr uint8_t FSKErrorStatus = 0x01;
constexpr uint8_t FSKCLOAKRCS = 0x1E;
constexpr uint8_t FSKChargeStatus = 0x1F;
constexpr uint8_t FSKADC = 0x25;
constexpr uint8_t FSKGetRequest = 0x2E;
constexpr uint8_t FSKEDS = 0x2F;
constexpr uint8_t FSKIdentification = 0x30;
constexpr uint8_t FSKCapability = 0x31;
constexpr uint8_t FSKINVSDSRKEST = 0x3F;
constexpr uint8_t SimultaneousAuxiliaryDataControl = 0x4F;
constexpr uint8_t FSKPLAP = 0x5F;
constexpr uint8_t FSKXIDECAP = 0x8F;
}  // namespace TxHeader
