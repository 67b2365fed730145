/*
 * Formats bytes as hex pairs each followed by a blank; null input or a count of zero or less
 * yields empty text.
 */
#include "ByteHexText.h"

#include "CUtil.h"

std::string ByteHexText(const uint8_t* bytes, int count)
{
    std::string text;
    if (bytes == nullptr || count <= 0)
        return text;
    text.reserve(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        text += CUtil::ByteToHex(bytes[i]);
        text.push_back(' ');
    }
    return text;
}
