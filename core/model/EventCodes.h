#pragma once

#include <cstdint>

// Directions of an event, and kinds of a packet record (same numbers).
namespace Direction {
constexpr uint32_t None = 0;
// From the power transmitter, by FSK.
constexpr uint32_t Tx = 1;
// From the power receiver, by ASK.
constexpr uint32_t Rx = 2;
}  // namespace Direction

// Event type codes beside the packet events, whose type is the header byte
// (0..255; read together with the direction, since both sides use 0x01 and
// 0x31 for different packets).
namespace EventType {
constexpr uint32_t TxPattern = 240;
constexpr uint32_t DigitalPing = 253;
// "ChecksumError" and "Proprietary" events.
constexpr uint32_t ChecksumOrProprietary = 255;
constexpr uint32_t CepTimeout = 256;
// "Signal Lost": stream a data port never delivered (blocks dropped).
constexpr uint32_t SignalLost = 257;
constexpr uint32_t ReceiverDeviceStatus = 258;
constexpr uint32_t PowerTransferContract = 259;
}  // namespace EventType
