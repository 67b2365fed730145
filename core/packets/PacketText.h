#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// Number and text pieces of the packet summaries. The number forms ignore the
// process locale: summaries go into event files and read the same everywhere.

// Decimal digits, "-" when negative.
std::string IntToText(long long value);

// The default stream form of a float (like printf "%g"): 2.5, 5, 99.6094.
std::string FloatToText(float value);

// Two lower-case hex digits ("%02x"); more digits only above 0xFF.
std::string ByteToLowerHex(unsigned value);

// One decimal place ("%.1f"): -5.0, 20.0.
std::string OneDecimalText(float value);

// Two upper-case hex digits of the low eight bits, no blank.
std::string ByteToUpperHex(int value);

// Each byte as two upper-case hex digits followed by a blank: "0A FF ".
std::string HexList(std::initializer_list<uint8_t> bytes);

// The FSK modulation depth of a Configuration packet with and without its
// tolerance; index 0..3, anything else gives the empty text.
std::string FskDepthToleranceText(bool negative, int index);
std::string FskDepthText(bool negative, int index);

// The em dash of the data-stream texts, in the 8-bit code page the texts use.
extern const char kEmDash[];

// texts[index], or `fallback` past the end of the table.
template <std::size_t N>
const char* TextAt(const char* const (&texts)[N], unsigned index, const char* fallback) {
    return index < N ? texts[index] : fallback;
}
