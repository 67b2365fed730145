/*
 * Converts between the system's 8-bit texts and QString. DecodeUtf8 recognises one well-formed
 * UTF-8 sequence. CharacterLength and SystemTextToQString both fall back first to the A1 AA em
 * dash and then to a single byte, so cutting and decoding agree on where each character begins.
 * QStringToSystemText splits at each U+2014, encodes the pieces as UTF-8 and joins them with A1
 * AA.
 */
#include "SystemText.h"

#include <cstdint>

namespace {

constexpr char32_t kEmDash = 0x2014;
constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid UTF-8 sequence at text[i], and its code point; 0 when
// none starts there (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, or cut short by the end of the text).
size_t DecodeUtf8(const std::string& text, size_t i, char32_t& cp)
{
    // Every caller passes i below text.size(), so byte(i) is in range. The length check further
    // down guards the continuation bytes.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read: a three-byte lead sitting in the last two
    // bytes of the text returns 0 instead of reading past the end.
    if (text.size() - i < len) {
        return 0;
    }
    for (size_t k = 1; k < len; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Example: C0 80 decodes to 0, which is below the two-byte minimum of 0x80, so this overlong
    // form is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

// Length of the character at text[i] as the system text reads it: a valid
// UTF-8 sequence, the em dash, or any other single byte.
size_t CharacterLength(const std::string& text, size_t i)
{
    char32_t cp = 0;
    const size_t len = DecodeUtf8(text, i, cp);
    if (len > 0) {
        return len;
    }
    // The dash pair is tried only after UTF-8 fails. That always happens here, because A1 is a
    // continuation byte and cannot start a sequence.
    const bool emDash = static_cast<uint8_t>(text[i]) == 0xA1 && i + 1 < text.size() &&
                        static_cast<uint8_t>(text[i + 1]) == 0xAA;
    return emDash ? 2 : 1;
}

}  // namespace

size_t SystemTextCut(const std::string& text, size_t maxBytes)
{
    // A text that already fits is returned whole without a scan, even if it ends inside a
    // sequence.
    if (text.size() <= maxBytes) {
        return text.size();
    }
    size_t end = 0;
    while (end < maxBytes) {
        const size_t next = end + CharacterLength(text, end);
        // Example: with maxBytes 4 over "ab" followed by a three-byte character, end reaches 2,
        // the next step would give 5, which is above 4, so the cut is 2.
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    return end;
}

QString SystemTextToQString(const std::string& text)
{
    QString out;
    // An upper bound on the size: each byte gives at most one QChar, and a four-byte sequence
    // gives two.
    out.reserve(static_cast<int>(text.size()));
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        if (len > 0) {
            // Code points above U+FFFF need a surrogate pair in UTF-16.
            if (cp < 0x10000) {
                out.append(QChar(static_cast<ushort>(cp)));
            } else {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            }
            i += len;
        } else if (static_cast<uint8_t>(text[i]) == 0xA1 && i + 1 < text.size() &&
                   static_cast<uint8_t>(text[i + 1]) == 0xAA) {
            out.append(QChar(static_cast<ushort>(kEmDash)));
            i += 2;
        } else {
            out.append(QChar(static_cast<ushort>(kReplacement)));
            ++i;
        }
    }
    return out;
}

std::string QStringToSystemText(const QString& text)
{
    std::string out;
    int start = 0;
    // The loop runs up to i == size inclusive so that the piece after the last dash is flushed.
    // Setting start to i + 1 skips the dash itself. Example: "a—b" gives "a", then A1 AA, then
    // "b".
    for (int i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i).unicode() == kEmDash) {
            out += text.mid(start, i - start).toUtf8().toStdString();
            if (i < text.size()) {
                out += "\xA1\xAA";
            }
            start = i + 1;
        }
    }
    return out;
}
