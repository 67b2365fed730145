#include "UpdateMsg.h"

#include "JsonText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

namespace {

const char* const kKeys[] = {"MsgType", "softVer", "hardVer", "softPath", "hardPath",
                             "updateMask", "Msg", "Msg1", "Msg2", "Msg3"};
std::string UpdateMsg::* const kFields[] = {&UpdateMsg::MsgType, &UpdateMsg::softVer, &UpdateMsg::hardVer,
                                            &UpdateMsg::softPath, &UpdateMsg::hardPath, &UpdateMsg::updateMask,
                                            &UpdateMsg::Msg, &UpdateMsg::Msg1, &UpdateMsg::Msg2, &UpdateMsg::Msg3};

// Reads `text` into a message whose fields all hold "kept" and checks it
// against what the JSON itself holds: refused (fields untouched) unless it
// is an object with a member; then strings as they are, true and false as
// texts, every other value (and a missing key) as empty.
void ExpectRead(const std::string& text, const std::string& label) {
    UpdateMsg msg;
    for (auto field : kFields) msg.*field = "kept";
    bool read = false;
    ASSERT_NO_THROW(read = msg.FromJson(text)) << label;
    Json::Value root;
    const bool object = ParseJson(text, root) && root.isObject() && !root.empty();
    ASSERT_EQ(read, object) << label;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        std::string expected = "kept";
        if (object) {
            const Json::Value& value = root[kKeys[i]];
            expected = value.isString() ? value.asString() : value.isBool() ? (value.asBool() ? "true" : "false") : "";
        }
        ASSERT_EQ(msg.*kFields[i], expected) << label << " key " << kKeys[i];
    }
    // Whatever was read can be sent again.
    ASSERT_NO_THROW((void)msg.ToJson()) << label;
}

// A chunk reply as the service sends it.
std::string SampleReply() {
    Json::Value root;
    root["MsgType"] = "GetWinExe";
    root["Msg"] = "AAECAwQFBgcICQ==";
    root["Msg1"] = "100";
    root["Msg2"] = "250";
    root["Msg3"] = "0123456789abcdef0123456789abcdef";
    root["MsgID"] = "3";
    root["softVer"] = true;
    return StyledJson(root);
}

// JSON values of every kind and a few that parsers find hard.
const char* const kNastyValues[] = {
    "12", "-0", "1e400", "-1e400", "18446744073709551616", "-9223372036854775809", "0.0000001e-400", "NaN",
    "Infinity", "-Infinity", "null", "true", "false", "[]", "{}", "[1,\"a\",{}]", "{\"a\":{\"b\":[null]}}",
    "\"\"", "\"\\u0000x\"", "\"\\ud800\"", "\"\\udc00\\ud800\"", "\"\xff\xfe\x80\"", "\"\xc3\"", "\"a\\\"b\\\\\"",
    "\"2147483648\"", "\"-2147483649\"", "\"99999999999999999999\"", "\"   -7x\"",
};

// A literal with the zero bytes inside it.
template <std::size_t N>
std::string Literal(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::string Deep(const std::string& open, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    return text;
}

TEST(UpdateMsgFuzz, NastyTexts) {
    const std::string cases[] = {
        "", " ", "\n", "{}", "[]", "null", "0", "\"GetWinExe\"", "{\"MsgType\":", "{\"MsgType\" \"x\"}",
        "{\"MsgID\": {\"x\": [1, 2]}}", "{\"MsgID\": \"unknown\", \"MsgType\": \"Nope\"}",
        "{\"MsgType\": \"GetWinExe\", \"MsgType\": 1}", "{\"MsgType\": 1, \"MsgType\": \"GetWinExe\"}",
        "{\"MsgType\": \"a\"} trailing", Literal("{\"MsgType\": \"a\"}\0{\"MsgType\": \"b\"}"),
        Literal("{\"MsgType\": \"a\0b\"}"), "\xEF\xBB\xBF{\"MsgType\": \"bom\"}",
        "{\"Msg\xff\": \"x\", \"MsgType\": \"\xff\"}", "// comment\n{\"Msg\": \"x\"}", "{'Msg': 'x'}",
        "{\"Msg\": \"x\",}", Deep("[", 100000), Deep("{\"a\":", 100000), Deep("[", 500) + Deep("]", 500),
        "{\"Msg\": " + Deep("[", 900) + Deep("]", 900) + "}", "{\"Msg\": \"" + std::string(1 << 20, 'A') + "\"}",
    };
    for (const std::string& text : cases) {
        ExpectRead(text, text.substr(0, 40));
    }
    // Every key with every kind of value.
    for (const char* key : kKeys) {
        for (const char* value : kNastyValues) {
            ExpectRead(std::string("{\"") + key + "\": " + value + ", \"MsgID\": " + value + "}",
                       std::string(key) + " = " + value);
        }
    }
}

// Damaged chunk replies: bits flipped, cut anywhere, JSON punctuation put
// in, a value replaced by a nasty one, random bytes. Passing means: no
// exception, no sanitizer report, and each text read exactly as it parses.
TEST(UpdateMsgFuzz, DamagedReplies) {
    std::mt19937 rng(0x5EED0002);
    const std::string sample = SampleReply();
    static const char kAlphabet[] = "{}[]\":,\\.-+eE0123456789 \n\tnulltruefalse\xA1\xAA\x80\xFF";
    const std::string alphabet(kAlphabet, sizeof kAlphabet);  // with the closing zero byte
    int read = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = sample;
        switch (round % 5) {
            case 0:
                for (int k = 0, flips = 1 + static_cast<int>(rng() % 6); k < flips; ++k) {
                    text[rng() % text.size()] ^= static_cast<char>(1u << (rng() % 8));
                }
                break;
            case 1:
                text.resize(rng() % (text.size() + 1));
                break;
            case 2:
                for (int k = 0, n = 1 + static_cast<int>(rng() % 6); k < n; ++k) {
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(rng() % (text.size() + 1)),
                                alphabet[rng() % alphabet.size()]);
                }
                break;
            case 3: {
                const std::size_t colon = text.find(':', rng() % text.size());
                const std::size_t end = colon == std::string::npos ? colon : text.find_first_of(",\n}", colon);
                if (end != std::string::npos) {
                    text.replace(colon + 1, end - colon - 1, kNastyValues[rng() % std::size(kNastyValues)]);
                }
                break;
            }
            default:
                text.assign(rng() % 200, '\0');
                for (char& c : text) c = static_cast<char>(rng());
                break;
        }
        ExpectRead(text, "round " + std::to_string(round));
        if (HasFatalFailure()) return;
        UpdateMsg msg;
        read += msg.FromJson(text) ? 1 : 0;
    }
    // Both outcomes were exercised, not only refusals.
    EXPECT_GT(read, 500);
    EXPECT_LT(read, 3500);
}

// Offsets and sizes come from the service as texts: any text gives an int,
// never undefined behaviour, and the same number the C library reads,
// saturated at the int range.
TEST(UpdateMsgFuzz, StringToIntOfAnyText) {
    std::mt19937 rng(0x5EED0003);
    static const char kAlphabet[] = " \t\n\v\f\r+-0123456789999xe.\xff";
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const std::size_t n = round % 10 == 0 ? 20 + rng() % 400 : rng() % 25;
        for (std::size_t i = 0; i < n; ++i) text += kAlphabet[rng() % (sizeof kAlphabet - 1)];
        errno = 0;
        long long expected = std::strtoll(text.c_str(), nullptr, 10);
        expected = expected > INT_MAX ? INT_MAX : expected < INT_MIN ? INT_MIN : expected;
        ASSERT_EQ(StringToInt(text), expected) << '"' << text << '"';
    }
}

}  // namespace
