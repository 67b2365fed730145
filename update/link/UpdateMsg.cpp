/*
 * Turns an UpdateMsg into styled JSON and back, and converts between int and decimal text. ToJson
 * writes the ten text fields plus a MsgID taken from the message's serial. FromJson reads the ten
 * fields back through ReadText, which turns every key into a string. StringToInt parses leniently
 * and clamps instead of overflowing.
 */
#include "UpdateMsg.h"

#include "JsonText.h"

#include <climits>

namespace {

// The const lookup gives a null value for a missing key, so a missing key reads as empty; numbers,
// arrays and objects read as empty too.
std::string ReadText(const Json::Value& root, const char* key) {
    const Json::Value& value = root[key];
    if (value.isString()) return value.asString();
    if (value.isBool()) return value.asBool() ? "true" : "false";
    return {};
}

}  // namespace

std::string UpdateMsg::ToJson() {
    Json::Value root(Json::objectValue);
    root["MsgType"] = MsgType;
    root["softVer"] = softVer;
    root["hardVer"] = hardVer;
    root["softPath"] = softPath;
    root["hardPath"] = hardPath;
    root["updateMask"] = updateMask;
    root["Msg"] = Msg;
    root["Msg1"] = Msg1;
    root["Msg2"] = Msg2;
    root["Msg3"] = Msg3;
    // The ID is written before the increment, so the first call carries "0". The serial stops at
    // INT_MAX, so it never overflows.
    root["MsgID"] = UpdateMsgIntToString(m_serial);
    if (m_serial < INT_MAX) ++m_serial;
    return StyledJson(root);
}

bool UpdateMsg::FromJson(const std::string& text) {
    Json::Value root;
    // Returns before any field is assigned, so a rejected text leaves the message as it was.
    if (!ParseJson(text, root) || !root.isObject() || root.empty()) return false;
    MsgType = ReadText(root, "MsgType");
    softVer = ReadText(root, "softVer");
    hardVer = ReadText(root, "hardVer");
    softPath = ReadText(root, "softPath");
    hardPath = ReadText(root, "hardPath");
    updateMask = ReadText(root, "updateMask");
    Msg = ReadText(root, "Msg");
    Msg1 = ReadText(root, "Msg1");
    Msg2 = ReadText(root, "Msg2");
    Msg3 = ReadText(root, "Msg3");
    return true;
}

std::string UpdateMsgIntToString(int value) { return std::to_string(value); }

int StringToInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps long digit runs from overflowing. It still lets
        // "-2147483648" map to INT_MIN below, while "99999999999" ends as INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
