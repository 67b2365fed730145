#pragma once

#include <json/json.h>

#include <string>

// The one way this program writes and reads JSON documents.
//
// StyledJson: members in ascending byte order of their keys, one per line,
// indented by three blanks; bytes from 0x80 up are written as they are (no
// \u escapes, so 8-bit texts survive a round trip); doubles with 16
// significant digits; a final newline.
std::string StyledJson(const Json::Value& value);

// Parses exactly [text, text + length). Never throws: a text that is no JSON,
// or one that makes the parser give up (such as thousands of nested arrays),
// gives false and leaves `out` null. `errors` gets the parser's message.
bool ParseJson(const char* text, std::size_t length, Json::Value& out, std::string* errors = nullptr);
bool ParseJson(const std::string& text, Json::Value& out, std::string* errors = nullptr);
