/*
 * Converts between the configuration window's plain values and AppParams: FromParams reads them
 * for display, Refusal checks them before a save, and StoreInto writes accepted ones back.
 */
#include "AppConfigValues.h"

#include "AppParams.h"

#include <QCoreApplication>

#include <algorithm>

AppConfigValues AppConfigValues::FromParams(const AppParams& p) {
    AppConfigValues v;
    v.ask_signal_reverse = p.m_ask_signal_reverse != 0;
    v.ask_capture_data = p.m_ask_capture_data != 0;
    v.ask_trigger_samples = p.m_ask_trigger_samples;
    // The upper bound is raised to the lower one when the stored range is inverted, because
    // std::clamp needs low not above high; with a range of 10..5 and a stored 7, the bounds become
    // 10..10 and 10 is shown.
    v.dac_value = std::clamp(p.m_dac_value.load(), p.m_dac_min, std::max(p.m_dac_min, p.m_dac_max));
    v.fsk_capture_data = p.m_fsk_capture_data != 0;
    v.min_freq = p.MinFreqOrDefault();
    v.max_freq = p.MaxFreqOrDefault();
    v.save_path = p.savePath;
    v.window_time = p.WindowTimeClamped();
    v.polarity = p.m_Polarity.load();
    v.log_hex = p.m_b_log_hex;
    return v;
}

QString AppConfigValues::Refusal(const AppParams& params) const {
    // The FSK demodulator divides by both band limits.
    if (!(min_freq < max_freq) || min_freq <= 0) {
        return QCoreApplication::translate("QAppConfig", "Frequency property is Invalid.");
    }
    if (window_time < AppParams::kMinWindowTime || window_time > AppParams::kMaxWindowTime) {
        return QCoreApplication::translate("QAppConfig", "m_window_time property is 15 - 60 minute.");
    }
    if (dac_value < params.m_dac_min || dac_value > params.m_dac_max) {
        return QCoreApplication::translate("QAppConfig", "m_dac_value property is 1100 - 2700.");
    }
    return QString();
}

void AppConfigValues::StoreInto(AppParams& p) const {
    p.m_min_freq = min_freq;
    p.m_max_freq = max_freq;
    p.m_ask_signal_reverse = ask_signal_reverse ? 1 : 0;
    p.m_ask_trigger_samples = ask_trigger_samples;
    p.m_ask_capture_data = ask_capture_data ? 1 : 0;
    p.m_fsk_capture_data = fsk_capture_data ? 1 : 0;
    p.m_dac_value = dac_value;
    p.savePath = save_path;
    p.m_window_time = window_time;
    p.m_Polarity = polarity;
    p.m_b_log_hex = log_hex;
}
