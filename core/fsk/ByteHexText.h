#pragma once

#include <cstdint>
#include <string>

// Each byte as two upper-case hex digits followed by a blank ("0A FF " for
// 0x0A, 0xFF): the text of FSK response patterns and decoded packets.
std::string ByteHexText(const uint8_t* bytes, int count);
