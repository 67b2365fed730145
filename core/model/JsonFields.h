#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// Field helpers shared by the event sections' JSON readers and writers.
// 64-bit fields are written as whole 64-bit integers; files from before kept
// their low 32 bits, which read as they always did. The 8-bit texts are
// written as characters U+0000..U+00FF, one per byte, so the file is valid
// UTF-8 whatever bytes a text holds. Readers take a member only when it is
// present and of its exact JSON type; anything else leaves the field as it
// was.
namespace jsonfields {

// Parses text as one JSON document whose top value is an object. False for
// anything else (no JSON, an array, a number, a hostile nesting depth).
bool ParseObject(const std::string& text, Json::Value& out);

// The styled text of a document (three-blank indent, " : ", raw bytes).
std::string Styled(const Json::Value& doc);

// Writes v as a whole JSON number.
void PutInt64(Json::Value& obj, const char* key, int64_t v);

// Takes a whole JSON number (no fraction part, no exponent) within the
// signed 64-bit range, or the signed 32-bit range for the 32-bit fields.
bool TakeInt(const Json::Value& obj, const char* key, int64_t& out);
bool TakeInt(const Json::Value& obj, const char* key, int32_t& out);
// The same range rule, stored bit for bit in an unsigned field.
bool TakeInt(const Json::Value& obj, const char* key, uint32_t& out);

// The counts an event carries and the times (us) on a capture's clock, as
// read from a file: a group row adds up the counts of up to 2^31 events and
// spans its times, and neither the sums nor the span may leave the 64-bit
// range or run backwards whatever a file holds.
constexpr int64_t kMaxCount = int64_t(1) << 31;
constexpr int64_t kTimeLimitUs = int64_t(1) << 62;
// A whole number from 0 to kMaxCount; anything else is taken as absent.
bool TakeCount(const Json::Value& obj, const char* key, int64_t& out);
// A whole number from 0 up to, not including, kTimeLimitUs; anything else is
// taken as absent. So is a negative time: in older files it is the low 32
// bits of a time past 2^31 us, and otherwise only a carrier already on when
// the capture began starts before its 0.
bool TakeTime(const Json::Value& obj, const char* key, int64_t& out);

// Takes a number written with a fraction part or an exponent.
bool TakeReal(const Json::Value& obj, const char* key, float& out);

// Takes a JSON string, bytes as they stand (a section document, "str").
bool TakeString(const Json::Value& obj, const char* key, std::string& out);

// An 8-bit text: each byte from 0x80 up is written as the character of its
// value (U+0080..U+00FF in UTF-8).
void PutText(Json::Value& obj, const char* key, const std::string& bytes);
// Takes a JSON string as an 8-bit text: when it is UTF-8 of characters up to
// U+00FF, each character gives back its byte. Anything else (the raw bytes
// files from before hold, characters beyond U+00FF) stands as it is.
bool TakeText(const Json::Value& obj, const char* key, std::string& out);

}  // namespace jsonfields
