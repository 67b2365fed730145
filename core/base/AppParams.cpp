/*
 * Holds the process-wide settings record behind a lazily made pointer and turns the saved members
 * into JSON text and back through StyledJson and ParseJson. Instance makes the record on first
 * call, and Release deletes it, so a later Instance starts again from the member defaults.
 * FromJson takes only members whose JSON type matches and leaves every other field as it was,
 * except the two booleans, which fall back to false.
 */
#include "AppParams.h"

#include "JsonText.h"

#include <cstdint>
#include <limits>

namespace {

// A function-local static, so the slot exists before any caller needs it; Instance and Release
// both go through this one reference.
AppParams*& Slot() {
    static AppParams* params = nullptr;
    return params;
}

// JsonCpp's isInt() also accepts 1700.0 and 1.7e3: only a number written as
// an integer, within the signed 32-bit range, counts.
bool TakeInt(const Json::Value& doc, const char* key, int& field) {
    const Json::Value& v = doc[key];
    // Integers may arrive as intValue or uintValue, so both are checked against the signed 32-bit
    // range; 3000000000 or -3000000000 returns false and the field keeps its old value.
    if (v.type() == Json::intValue) {
        const Json::Int64 x = v.asInt64();
        if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()) return false;
        field = static_cast<int>(x);
        return true;
    }
    if (v.type() == Json::uintValue) {
        const Json::UInt64 x = v.asUInt64();
        if (x > static_cast<Json::UInt64>(std::numeric_limits<std::int32_t>::max())) return false;
        field = static_cast<int>(x);
        return true;
    }
    return false;
}

// Starts from the current value, so a rejected or missing entry stores nothing into the atomic.
void TakeInt(const Json::Value& doc, const char* key, std::atomic<int>& field) {
    int value = field.load();
    if (TakeInt(doc, key, value)) field.store(value);
}

// A missing key, the string "true" or the number 1 all give false; only a JSON true gives true.
bool TakeBool(const Json::Value& doc, const char* key) {
    const Json::Value& v = doc[key];
    return v.isBool() && v.asBool();
}

}  // namespace

AppParams* AppParams::Instance() {
    AppParams*& p = Slot();
    // Built with the in-class defaults (band 0..0, window 0), which the OrDefault and Clamped
    // accessors replace when read.
    if (!p) p = new AppParams;
    return p;
}

void AppParams::Release() {
    AppParams*& p = Slot();
    delete p;
    // Cleared after deleting, so the next Instance builds a fresh record.
    p = nullptr;
}

// Writes exactly the sixteen keys FromJson reads; the folders, the DAC slider range, the detected
// polarity and the device record are left out. StyledJson sorts the keys, so the file lists them
// in key order, not in this order.
std::string AppParams::ToJson() const {
    Json::Value doc(Json::objectValue);
    doc["params_ver"] = params_ver;
    doc["m_max_freq"] = m_max_freq;
    doc["m_min_freq"] = m_min_freq;
    doc["m_ask_signal_reverse"] = m_ask_signal_reverse;
    doc["m_ask_trigger_samples"] = m_ask_trigger_samples;
    doc["m_ask_capture_data"] = m_ask_capture_data;
    doc["m_fsk_capture_data"] = m_fsk_capture_data;
    doc["savePath"] = savePath;
    doc["m_auto_scope"] = m_auto_scope;
    doc["m_window_time"] = m_window_time;
    doc["m_dac_value"] = m_dac_value.load();
    doc["m_dac_locked"] = m_dac_locked;
    doc["m_dac_manual"] = m_dac_manual.load();
    doc["m_skip_version"] = m_skip_version;
    doc["m_Polarity"] = m_Polarity.load();
    doc["m_b_log_hex"] = m_b_log_hex;
    return StyledJson(doc);
}

bool AppParams::FromJson(const std::string& text) { return FromJson(text.data(), text.size()); }

// Values are stored unchecked: a saved m_window_time of 5 stays 5 here, and WindowTimeClamped
// turns it into 15.
bool AppParams::FromJson(const char* text, std::size_t length) {
    Json::Value doc;
    if (!ParseJson(text, length, doc)) return false;
    // A top level other than an object takes no member (and reading one as an
    // object would throw).
    const Json::Value empty(Json::objectValue);
    const Json::Value& d = doc.isObject() ? doc : empty;

    TakeInt(d, "params_ver", params_ver);
    TakeInt(d, "m_max_freq", m_max_freq);
    TakeInt(d, "m_min_freq", m_min_freq);
    TakeInt(d, "m_ask_signal_reverse", m_ask_signal_reverse);
    TakeInt(d, "m_ask_trigger_samples", m_ask_trigger_samples);
    TakeInt(d, "m_ask_capture_data", m_ask_capture_data);
    TakeInt(d, "m_fsk_capture_data", m_fsk_capture_data);
    TakeInt(d, "m_auto_scope", m_auto_scope);
    TakeInt(d, "m_window_time", m_window_time);
    TakeInt(d, "m_dac_value", m_dac_value);
    TakeInt(d, "m_dac_locked", m_dac_locked);
    TakeInt(d, "m_dac_manual", m_dac_manual);
    TakeInt(d, "m_skip_version", m_skip_version);
    // A missing or non-string savePath keeps the current folder.
    if (d["savePath"].isString()) savePath = d["savePath"].asString();
    // Stored through the atomic because worker threads read it without a lock.
    m_Polarity.store(TakeBool(d, "m_Polarity"));
    m_b_log_hex = TakeBool(d, "m_b_log_hex");
    return true;
}
