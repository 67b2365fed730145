#pragma once

#include <string>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): the payload
// of device commands and of the device-information record.

// Text of 4 * ceil(length / 3) characters; empty for length <= 0.
std::string Base64Encode(const unsigned char* bytes, int length);

// Decodes `length` characters of `text`; the decoded byte count is also stored
// through `decodedLength` when it is not null. The text comes from the device:
// a text shorter than four characters decodes to nothing, and a character
// outside the alphabet counts as 0 bits. Trailing characters beyond the last
// full group each give one byte (a 1369-character text gives 1025 bytes).
std::string Base64Decode(const char* text, int length, int* decodedLength);
