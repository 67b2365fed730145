/*
 * Forms the number and text pieces of the packet summaries. The upper-case hex forms are delegated
 * to the shared utility. Stream output uses the classic locale, so the decimal point is always
 * '.'.
 */
#include "PacketText.h"

#include "CUtil.h"

#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

const char kEmDash[] = "\xA1\xAA";

std::string IntToText(long long value) {
    return std::to_string(value);
}

std::string FloatToText(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string ByteToLowerHex(unsigned value) {
    char text[16];
    // Sixteen characters hold any unsigned value in hex, so the text is never cut.
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

std::string OneDecimalText(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(1) << value;
    return out.str();
}

std::string ByteToUpperHex(int value) {
    return CUtil::ByteToHex(value);
}

std::string HexList(std::initializer_list<uint8_t> bytes) {
    // Copied into a vector to hand the utility a pointer and an int count.
    const std::vector<uint8_t> copy(bytes);
    return CUtil::HexString(copy.data(), static_cast<int>(copy.size()));
}

namespace {

const char* const kDepths[] = {"46.75ns", "78ns", "140.5ns", "265.5ns"};

// An index outside 0..3 gives the empty text, which FskDepthToleranceText returns without its
// tolerance suffix. Negative with index 1 gives "FSK = -78ns".
std::string DepthText(bool negative, int index) {
    if (index < 0 || index > 3) {
        return {};
    }
    return std::string("FSK = ") + (negative ? "-" : "") + kDepths[index];
}

}  // namespace

std::string FskDepthToleranceText(bool negative, int index) {
    const std::string depth = DepthText(negative, index);
    return depth.empty() ? depth : depth + " + / -16.5ns";
}

std::string FskDepthText(bool negative, int index) {
    return DepthText(negative, index);
}
