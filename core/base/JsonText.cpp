/*
 * Wraps JsonCpp's builder interface: one shared writer configuration built once, and a parser
 * entry point that turns every failure, whether reported or thrown, into false plus a message.
 */
#include "JsonText.h"

#include <memory>

namespace {

const Json::StreamWriterBuilder& Builder() {
    // C++ initialises this static exactly once, even with concurrent first calls.
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "   ";
        // Short arrays on one line, as the classic styled writer did.
        b["commentStyle"] = "None";
        b["emitUTF8"] = true;
        b["precision"] = 16;
        b["precisionType"] = "significant";
        return b;
    }();
    return builder;
}

}  // namespace

std::string StyledJson(const Json::Value& value) {
    std::string text = Json::writeString(Builder(), value);
    // writeString adds no final newline, so one is appended.
    text += '\n';
    return text;
}

bool ParseJson(const char* text, std::size_t length, Json::Value& out, std::string* errors) {
    // Reset first, so each failure path leaves `out` null.
    out = Json::Value();
    if (!text) {
        if (errors) *errors = "no text";
        return false;
    }
    try {
        Json::CharReaderBuilder builder;
        // newCharReader hands back an owning raw pointer; the unique_ptr frees it on every path, a
        // throw included.
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string message;
        Json::Value parsed;
        // Parsed into a local and moved into `out` only on success.
        if (!reader->parse(text, text + length, &parsed, &message)) {
            if (errors) *errors = message;
            return false;
        }
        out = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        if (errors) *errors = e.what();
    } catch (...) {
        if (errors) *errors = "parser failure";
    }
    out = Json::Value();
    return false;
}

bool ParseJson(const std::string& text, Json::Value& out, std::string* errors) {
    return ParseJson(text.data(), text.size(), out, errors);
}
