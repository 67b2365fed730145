#pragma once

#include "DeviceCommand.h"

#include <cstdint>
#include <string>
#include <vector>

class QSerialThread;

// A command frame of the device protocol: the command byte, the Base64 text
// of the argument bytes and a zero byte ([code, 0] without arguments).
std::vector<unsigned char> BuildCommandFrame(DeviceCommand command,
                                             const unsigned char* args = nullptr, int length = 0);

// Appends a 32-bit value little-endian, the byte order of every argument.
void AppendU32(std::vector<unsigned char>& out, std::uint32_t value);

// Writes one command frame in one write; the bytes written, 0 when closed.
int WriteCommandFrame(QSerialThread& port, DeviceCommand command, const unsigned char* args = nullptr,
                      int length = 0);

// The name of device port number n, "\\.\\COMn", as the search walks them.
std::string DevicePortName(int n);

// True when one of `frames` starts with the command's byte: the device's
// answer to it, whatever its status.
template <class FrameList>
bool HasReplyTo(const FrameList& frames, DeviceCommand command) {
    for (const auto& frame : frames) {
        if (frame && frame->length >= 1 && frame->Bytes()[0] == CommandByte(command)) return true;
    }
    return false;
}
