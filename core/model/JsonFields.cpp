/*
 * Implements the field helpers on jsoncpp values: a lookup of one member by key, range checks on
 * whole numbers, float narrowing, and the one-byte-per-character mapping between 8-bit texts and
 * UTF-8. Each Take function returns false and leaves its output untouched unless the member exists
 * with the exact type and range. PutText and TakeText are inverses for texts of any bytes.
 */
#include "JsonFields.h"

#include "JsonText.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace jsonfields {

namespace {

const Json::Value* Member(const Json::Value& obj, const char* key)
{
    if (!obj.isObject()) {
        return nullptr;
    }
    // A non-object value gives null before find is called. find takes the key as a begin and end
    // pair and returns null when the member is absent.
    return obj.find(key, key + std::char_traits<char>::length(key));
}

// Whole numbers parse as intValue/uintValue; a fraction part or an exponent
// makes a realValue, which isInt() would still accept for 5.0 or 1e3.
bool WholeInt32(const Json::Value* v, int32_t& out)
{
    if (v == nullptr) {
        return false;
    }
    // Both integer kinds are checked, each against the 32-bit bounds it can break; a uintValue can
    // only exceed the top.
    if (v->type() == Json::intValue) {
        const Json::Int64 x = v->asInt64();
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
            return false;
        }
        out = static_cast<int32_t>(x);
        return true;
    }
    if (v->type() == Json::uintValue) {
        const Json::UInt64 x = v->asUInt64();
        if (x > static_cast<Json::UInt64>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
        out = static_cast<int32_t>(x);
        return true;
    }
    return false;
}

bool WholeInt64(const Json::Value* v, int64_t& out)
{
    if (v == nullptr) {
        return false;
    }
    if (v->type() == Json::intValue) {
        out = v->asInt64();
        return true;
    }
    if (v->type() == Json::uintValue) {
        const Json::UInt64 x = v->asUInt64();
        // A uintValue above INT64_MAX, such as 2^63, is refused rather than cast to a negative
        // number.
        if (x > static_cast<Json::UInt64>(std::numeric_limits<int64_t>::max())) {
            return false;
        }
        out = static_cast<int64_t>(x);
        return true;
    }
    return false;
}

// The bytes of a text of characters up to U+00FF written as UTF-8; false when
// the text is anything else, so it is kept as it stands.
bool Latin1FromUtf8(const std::string& text, std::string& out)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            bytes += static_cast<char>(b);
            continue;
        }
        // C2 80..C3 BF are the two-byte forms of U+0080..U+00FF.
        if ((b != 0xC2 && b != 0xC3) || i + 1 == text.size()) {
            return false;
        }
        const auto next = static_cast<unsigned char>(text[i + 1]);
        // The second byte must be a continuation byte (10xxxxxx); a C3 followed by ASCII fails the
        // whole text.
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        bytes += static_cast<char>(((b & 0x03) << 6) | (next & 0x3F));
        ++i;
    }
    // out is replaced only when the whole text converts; a failure partway leaves it as it was.
    out.swap(bytes);
    return true;
}

}  // namespace

bool ParseObject(const std::string& text, Json::Value& out)
{
    Json::Value doc;
    if (!ParseJson(text, doc) || !doc.isObject()) {
        return false;
    }
    // The parsed document reaches out only when it is an object, so a failed parse leaves out
    // unchanged.
    out.swap(doc);
    return true;
}

std::string Styled(const Json::Value& doc)
{
    return StyledJson(doc);
}

void PutInt64(Json::Value& obj, const char* key, int64_t v)
{
    obj[key] = Json::Int64(v);
}

bool TakeInt(const Json::Value& obj, const char* key, int64_t& out)
{
    return WholeInt64(Member(obj, key), out);
}

bool TakeInt(const Json::Value& obj, const char* key, int32_t& out)
{
    return WholeInt32(Member(obj, key), out);
}

bool TakeInt(const Json::Value& obj, const char* key, uint32_t& out)
{
    int32_t v = 0;
    if (!WholeInt32(Member(obj, key), v)) {
        return false;
    }
    // Bit for bit: -1 becomes 0xFFFFFFFF, while 4294967295 written as such exceeds the int32 range
    // and is refused.
    out = static_cast<uint32_t>(v);
    return true;
}

bool TakeCount(const Json::Value& obj, const char* key, int64_t& out)
{
    int64_t v = 0;
    // kMaxCount itself (2^31) is accepted, unlike TakeTime, whose upper limit is excluded.
    if (!WholeInt64(Member(obj, key), v) || v < 0 || v > kMaxCount) {
        return false;
    }
    out = v;
    return true;
}

bool TakeTime(const Json::Value& obj, const char* key, int64_t& out)
{
    int64_t v = 0;
    if (!WholeInt64(Member(obj, key), v) || v < 0 || v >= kTimeLimitUs) {
        return false;
    }
    out = v;
    return true;
}

bool TakeReal(const Json::Value& obj, const char* key, float& out)
{
    const Json::Value* v = Member(obj, key);
    // Only realValue counts: a whole number such as 3 is refused even though it would convert.
    if (v == nullptr || v->type() != Json::realValue) {
        return false;
    }
    const double d = v->asDouble();
    // Narrow as the hardware would: out-of-range doubles become infinities
    // rather than an undefined conversion.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) {
        out = d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    } else {
        out = static_cast<float>(d);
    }
    return true;
}

bool TakeString(const Json::Value& obj, const char* key, std::string& out)
{
    const Json::Value* v = Member(obj, key);
    if (v == nullptr || v->type() != Json::stringValue) {
        return false;
    }
    out = v->asString();
    return true;
}

void PutText(Json::Value& obj, const char* key, const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            // Byte 0xE9 becomes 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9. Only lead
            // bytes C2 and C3 can arise, which are exactly what Latin1FromUtf8 accepts back.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    obj[key] = text;
}

bool TakeText(const Json::Value& obj, const char* key, std::string& out)
{
    std::string text;
    if (!TakeString(obj, key, text)) {
        return false;
    }
    // A text that is not only ASCII and C2/C3 pairs, such as raw 8-bit bytes or characters from
    // U+0100 up, is kept as the string jsoncpp gave.
    if (!Latin1FromUtf8(text, out)) {
        out.swap(text);
    }
    return true;
}

}  // namespace jsonfields
