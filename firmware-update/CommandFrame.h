#pragma once

#include "DeviceCommand.h"

#include <cstdint>
#include <vector>

// A command frame of the device protocol: the command byte, the Base64 text
// of the argument bytes and a zero byte ([code, 0] without arguments).
std::vector<unsigned char> BuildCommandFrame(DeviceCommand command,
                                             const unsigned char* args = nullptr, int length = 0);

// Appends a 32-bit value little-endian, the byte order of every argument.
void AppendU32(std::vector<unsigned char>& out, std::uint32_t value);
