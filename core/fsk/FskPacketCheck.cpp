/*
 * Derives a transmitter packet's length from its header byte and checks the XOR checksum over
 * header and message.
 */
#include "FskPacketCheck.h"

int FskPacketSize(uint8_t header)
{
    int message;
    if (header < 0x20)
        message = 1;
    else if (header < 0x80)
        message = 2 + (header - 0x20) / 16;
    else if (header < 0xE0)
        message = 8 + (header - 0x80) / 8;
    else
        message = 20 + (header - 0xE0) / 4;
    // Example: header 0x90 gives message 8 + 16 / 8 = 10, so 12 bytes in all.
    return 1 + message + 1;
}

bool FskPacketChecksumGood(const uint8_t* bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return false;
    const int size = FskPacketSize(bytes[0]);
    if (count < size)
        return false;
    uint8_t x = 0;
    for (int i = 0; i < size - 1; ++i)
        x ^= bytes[i];
    return x == bytes[size - 1];
}
