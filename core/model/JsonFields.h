#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// Field helpers shared by the event sections' JSON readers and writers.
// The event format's integers are signed 32-bit: 64-bit fields are written
// as their low 32 bits and read back sign-extended. Readers take a member
// only when it is present and of its exact JSON type; anything else leaves
// the field as it was.
namespace jsonfields {

// Parses text as one JSON document whose top value is an object. False for
// anything else (no JSON, an array, a number, a hostile nesting depth).
bool ParseObject(const std::string& text, Json::Value& out);

// The styled text of a document (three-blank indent, " : ", raw bytes).
std::string Styled(const Json::Value& doc);

// Writes v's low 32 bits as a signed 32-bit integer.
void PutLow32(Json::Value& obj, const char* key, int64_t v);

// Takes a whole JSON number (no fraction part, no exponent) within the
// signed 32-bit range.
bool TakeInt(const Json::Value& obj, const char* key, int64_t& out);
bool TakeInt(const Json::Value& obj, const char* key, int32_t& out);
// The same range rule, stored bit for bit in an unsigned field.
bool TakeInt(const Json::Value& obj, const char* key, uint32_t& out);

// Takes a number written with a fraction part or an exponent.
bool TakeReal(const Json::Value& obj, const char* key, float& out);

// Takes a JSON string, bytes as they stand.
bool TakeString(const Json::Value& obj, const char* key, std::string& out);

}  // namespace jsonfields
