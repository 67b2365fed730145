#pragma once

#include <cstdint>

// Bytes of a whole transmitter packet with this header: the header, the
// message length the header implies and the checksum.
int FskPacketSize(uint8_t header);

// A decoded transmitter packet is good when it holds at least the bytes its
// header defines and the XOR of header and message equals the checksum byte
// that follows them. Bytes decoded after that (the trailing stop bit and
// idle carrier can leave one) do not count against it.
bool FskPacketChecksumGood(const uint8_t* bytes, int count);
