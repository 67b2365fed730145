#pragma once

// The one-byte command codes of the device protocol. A command frame is the
// code, the Base64 text of its argument bytes and a zero byte (`PacketRate`
// carries one raw byte instead); a reply starts with the code it answers and a
// status byte, ' ' for success (the reply to `Identify` carries a `PortRole`).
enum class DeviceCommand : unsigned char {
    Disconnect = 0x03,
    StartCapture = 0x05,
    StopCapture = 0x07,
    KeepAlive = 0x08,
    Identify = 0x09,
    EraseFlash = 0x22,
    WriteFlash = 0x23,
    VerifyChecksum = 0x24,
    RunApp = 0x25,
    ReadDeviceInfo = 0x26,
    WriteDeviceInfo = 0x27,
    EnterBootLoader = 0x28,
    SetDac = 0x29,
    PacketRate = 0x31,
};

// The byte value of a command, for building frames.
constexpr unsigned char CommandByte(DeviceCommand c) { return static_cast<unsigned char>(c); }
