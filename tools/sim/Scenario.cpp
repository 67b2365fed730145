/*
 * Turns scenario JSON (as text, a file or an already parsed value) into a validated Scenario, and
 * estimates how long one pass of its steps lasts. FromFile reads the bytes and passes them to
 * FromText, which parses them and passes the tree to FromJson. FromJson checks the top-level
 * settings, then ParseSteps walks the step list and expands each repeat inline, so the result is a
 * flat list. Every check fails through Fail, which writes "where: what" into the optional error
 * string, so a message names the step path, as in steps[2].steps[0].
 */
#include "Scenario.h"

#include "QiBytes.h"

#include <json/json.h>

#include <fstream>
#include <sstream>

namespace {

// The top-level list is depth 0 and each repeat adds one, so a ninth nested repeat is rejected.
constexpr int kMaxRepeatDepth = 8;
// Repeats are expanded inline, so nested counts multiply: a count of 2000 around a count of 1000
// over a single step already exceeds this.
constexpr std::size_t kMaxSteps = 1000000;

bool Fail(std::string* error, const std::string& where, const std::string& what) {
    if (error) *error = where + ": " + what;
    return false;
}

// Only integral values 0..255 pass; anything else, including a missing (null) value, returns
// false. The range is checked on the 64-bit value before narrowing, so 256 or -1 is rejected
// rather than wrapped.
bool ReadByte(const Json::Value& v, std::uint8_t& out) {
    if (!v.isIntegral() || v.asInt64() < 0 || v.asInt64() > 255) return false;
    out = static_cast<std::uint8_t>(v.asInt());
    return true;
}

// A pattern is one of four names, each mapped to a fixed byte, or a plain byte; an unknown name or
// an out-of-range number returns false.
bool ReadPattern(const Json::Value& v, std::uint8_t& out) {
    if (v.isString()) {
        const std::string name = v.asString();
        if (name == "ACK") out = 0xFF;
        else if (name == "NAK") out = 0x00;
        else if (name == "ND") out = 0x55;
        else if (name == "ATN") out = 0x33;
        else return false;
        return true;
    }
    return ReadByte(v, out);
}

// An absent key succeeds and leaves out at its default; only a present non-numeric value fails. On
// a null section (a missing "ask" or "fsk") isMember is false, so every key keeps its default.
bool ReadNumber(const Json::Value& step, const char* key, double& out, std::string* error,
                const std::string& where) {
    if (!step.isMember(key)) return true;
    if (!step[key].isNumeric()) return Fail(error, where, std::string("\"") + key + "\" is not a number");
    out = step[key].asDouble();
    return true;
}

// The header is required, because a missing one fails ReadByte. A missing message means an empty
// message, and badChecksum defaults to false.
bool ReadPacket(const Json::Value& step, std::vector<std::uint8_t>& bytes, std::string* error,
                const std::string& where) {
    std::uint8_t header = 0;
    if (!ReadByte(step["header"], header)) return Fail(error, where, "\"header\" must be 0..255");
    std::vector<std::uint8_t> message;
    const Json::Value& m = step["message"];
    if (!m.isNull() && !m.isArray()) return Fail(error, where, "\"message\" must be an array");
    for (const Json::Value& b : m) {
        std::uint8_t v = 0;
        if (!ReadByte(b, v)) return Fail(error, where, "message bytes must be 0..255");
        message.push_back(v);
    }
    bytes = siggen::QiPacketBytes(header, message, step.get("badChecksum", false).asBool());
    return true;
}

// Appends the steps of list to out.steps and recurses into repeat bodies; depth counts repeat
// nesting and path is the prefix used in messages.
bool ParseSteps(const Json::Value& list, Scenario& out, int depth, const std::string& path,
                std::string* error) {
    if (!list.isArray()) return Fail(error, path, "\"steps\" must be an array");
    if (depth > kMaxRepeatDepth) return Fail(error, path, "repeats nested too deep");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& step = list[i];
        const std::string where = path + "[" + std::to_string(i) + "]";
        if (!step.isObject()) return Fail(error, where, "a step must be an object");
        const std::string op = step.get("op", "").asString();
        // The body is parsed once per count, so its copies become independent steps. With count 0
        // the body is never parsed, so errors inside it go unreported.
        if (op == "repeat") {
            const Json::Value& count = step["count"];
            if (!count.isIntegral() || count.asInt64() < 0 || count.asInt64() > 100000)
                return Fail(error, where, "\"count\" must be 0..100000");
            for (int k = 0; k < count.asInt(); ++k) {
                if (!ParseSteps(step["steps"], out, depth + 1, where + ".steps", error)) return false;
                // Checked after each copy, so a huge repeat stops early instead of expanding fully
                // first.
                if (out.steps.size() > kMaxSteps) return Fail(error, where, "too many steps");
            }
            continue;
        }
        ScenarioStep s;
        if (op == "carrier") s.kind = ScenarioStep::Kind::Carrier;
        else if (op == "off") s.kind = ScenarioStep::Kind::Off;
        else if (op == "gap") s.kind = ScenarioStep::Kind::Gap;
        else if (op == "ping") s.kind = ScenarioStep::Kind::Ping;
        else if (op == "ask") s.kind = ScenarioStep::Kind::Ask;
        else if (op == "fsk") s.kind = ScenarioStep::Kind::Fsk;
        else if (op == "response") s.kind = ScenarioStep::Kind::Response;
        else return Fail(error, where, "unknown op \"" + op + "\"");

        // preamble and depth are read as doubles and truncated below, so "preamble": 12.9 becomes
        // 12.
        double preamble = s.preambleBits, depth = 0;
        if (!ReadNumber(step, "ms", s.ms, error, where) || !ReadNumber(step, "hz", s.hz, error, where) ||
            !ReadNumber(step, "drift", s.driftTicksPerSecond, error, where) ||
            !ReadNumber(step, "preamble", preamble, error, where) ||
            !ReadNumber(step, "deviation", s.bitRateDeviation, error, where) ||
            !ReadNumber(step, "noise", s.noise, error, where) ||
            !ReadNumber(step, "rise", s.riseSamples, error, where) ||
            !ReadNumber(step, "depth", depth, error, where))
            return false;
        // ms allows up to one hour; hz 0 means keep the current frequency, otherwise it must lie
        // within 20 kHz..1 MHz.
        if (s.ms < 0 || s.ms > 3600e3) return Fail(error, where, "\"ms\" must be 0..3600000");
        if (s.hz != 0 && (s.hz < 20000 || s.hz > 1e6)) return Fail(error, where, "\"hz\" out of range");
        if (preamble < 0 || preamble > 64) return Fail(error, where, "\"preamble\" must be 0..64");
        if (s.bitRateDeviation <= -0.5 || s.bitRateDeviation >= 0.5)
            return Fail(error, where, "\"deviation\" must be within +-0.5");
        if (depth < 0 || depth > 2000) return Fail(error, where, "\"depth\" must be 0..2000");
        s.preambleBits = static_cast<int>(preamble);
        s.depthTicks = static_cast<int>(depth);
        // Only packet steps read header and message; other ops ignore those keys.
        if (s.kind == ScenarioStep::Kind::Ask || s.kind == ScenarioStep::Kind::Fsk) {
            if (!ReadPacket(step, s.bytes, error, where)) return false;
        }
        if (s.kind == ScenarioStep::Kind::Response && !ReadPattern(step["pattern"], s.pattern))
            return Fail(error, where, "\"pattern\" must be ACK, NAK, ND, ATN or 0..255");
        out.steps.push_back(std::move(s));
        if (out.steps.size() > kMaxSteps) return Fail(error, where, "too many steps");
    }
    return true;
}

}  // namespace

// Builds into a local Scenario and assigns out only on success, so out is untouched when any check
// fails. A missing "loop" means looping.
bool Scenario::FromJson(const Json::Value& root, Scenario& out, std::string* error) {
    Scenario s;
    if (!root.isObject()) return Fail(error, "scenario", "not a JSON object");
    s.loop = root.get("loop", true).asBool();
    const Json::Value& ask = root["ask"];
    const Json::Value& fsk = root["fsk"];
    if ((!ask.isNull() && !ask.isObject()) || (!fsk.isNull() && !fsk.isObject()))
        return Fail(error, "scenario", "\"ask\" and \"fsk\" must be objects");
    double depth = s.fskDepthTicks;
    if (!ReadNumber(ask, "noise", s.askNoise, error, "ask") ||
        !ReadNumber(ask, "rise", s.askRiseSamples, error, "ask") ||
        !ReadNumber(fsk, "noise", s.fskNoiseTicks, error, "fsk") ||
        !ReadNumber(fsk, "depth", depth, error, "fsk") ||
        !ReadNumber(root, "hz", s.startHz, error, "scenario"))
        return false;
    s.fskDepthTicks = static_cast<int>(depth);
    // polarity defaults to "shorter", and fskShorterWhenModulated is true only for "shorter".
    const std::string polarity = fsk.get("polarity", "shorter").asString();
    if (polarity != "shorter" && polarity != "longer")
        return Fail(error, "fsk", "\"polarity\" must be \"shorter\" or \"longer\"");
    s.fskShorterWhenModulated = polarity == "shorter";
    // Unlike a step's hz, startHz has no 0 escape, since it is the frequency used until a step
    // sets one.
    if (s.startHz < 20000 || s.startHz > 1e6) return Fail(error, "scenario", "\"hz\" out of range");
    if (!ParseSteps(root["steps"], s, 0, "steps", error)) return false;
    // A pass must take time, or a looping player would spin without end.
    if (s.DurationMs() < 1) return Fail(error, "steps", "the steps take no time");
    out = std::move(s);
    return true;
}

bool Scenario::FromText(const std::string& text, Scenario& out, std::string* error) {
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string parseError;
    std::istringstream in(text);
    if (!Json::parseFromStream(builder, in, &root, &parseError))
        return Fail(error, "scenario", "not valid JSON: " + parseError);
    return FromJson(root, out, error);
}

// The file is opened in binary mode and read whole into memory before parsing; an unreadable path
// fails with the path as the location.
bool Scenario::FromFile(const std::string& path, Scenario& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return FromText(text.str(), out, error);
}

double Scenario::DurationMs() const {
    double ms = 0;
    for (const ScenarioStep& s : steps) {
        switch (s.kind) {
        case ScenarioStep::Kind::Ask:
            ms += (s.preambleBits + 11.0 * s.bytes.size()) * 0.5 + 7.5;
            break;
        case ScenarioStep::Kind::Fsk:
            ms += 11.0 * s.bytes.size() * 4 + 4;
            break;
        case ScenarioStep::Kind::Response:
            ms += 8 * 4 + 4;
            break;
        default:
            ms += s.ms;
        }
    }
    return ms;
}
