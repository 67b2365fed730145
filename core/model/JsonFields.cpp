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
    return obj.find(key, key + std::char_traits<char>::length(key));
}

// Whole numbers parse as intValue/uintValue; a fraction part or an exponent
// makes a realValue, which isInt() would still accept for 5.0 or 1e3.
bool WholeInt32(const Json::Value* v, int32_t& out)
{
    if (v == nullptr) {
        return false;
    }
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

}  // namespace

bool ParseObject(const std::string& text, Json::Value& out)
{
    Json::Value doc;
    if (!ParseJson(text, doc) || !doc.isObject()) {
        return false;
    }
    out.swap(doc);
    return true;
}

std::string Styled(const Json::Value& doc)
{
    return StyledJson(doc);
}

void PutLow32(Json::Value& obj, const char* key, int64_t v)
{
    obj[key] = Json::Int(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
}

bool TakeInt(const Json::Value& obj, const char* key, int64_t& out)
{
    int32_t v = 0;
    if (!WholeInt32(Member(obj, key), v)) {
        return false;
    }
    out = v;
    return true;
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
    out = static_cast<uint32_t>(v);
    return true;
}

bool TakeReal(const Json::Value& obj, const char* key, float& out)
{
    const Json::Value* v = Member(obj, key);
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

}  // namespace jsonfields
