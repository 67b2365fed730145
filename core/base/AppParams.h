#pragma once

#include "DeviceInfo.h"

#include <atomic>
#include <string>

// Every setting in memory, plus what lives only while the program runs (the
// connection folders, the learnt FSK polarity, the DAC slider range and the
// last device-information record). One per process.
//
// Threads: the GUI thread writes; worker threads read m_Polarity,
// m_detected_polarity, m_dac_value and m_dac_manual without a lock, so those
// are atomic. Everything else is touched on the GUI thread only.
class AppParams {
public:
    static constexpr int kCurrentVersion = 20190713;
    static constexpr int kDefaultMinFreq = 110000;
    static constexpr int kDefaultMaxFreq = 400000;
    static constexpr int kMinWindowTime = 15;
    static constexpr int kMaxWindowTime = 60;
    static constexpr int kMinDacValue = 1100;
    static constexpr int kMaxDacValue = 2700;

    // The process's record, made on first use with the start values below; it
    // touches no file (SettingsFile loads it).
    static AppParams* Instance();
    static void Release();

    AppParams() = default;
    AppParams(const AppParams&) = delete;
    AppParams& operator=(const AppParams&) = delete;

    // Styled JSON of the sixteen saved members.
    std::string ToJson() const;
    // False when the text is no JSON (nothing changes then). Otherwise takes
    // each known member of the right JSON type: integers only when written as
    // integers within the signed 32-bit range, savePath only as a string;
    // m_Polarity and m_b_log_hex become false unless present as booleans.
    bool FromJson(const std::string& text);
    bool FromJson(const char* text, std::size_t length);

    // The band limits, the event-window time and the DAC level as their
    // users must take them, whatever the settings file held: a band that is
    // not 0 < min < max (a divisor later, and an empty band drops every
    // carrier) gives the default band, the window time is clamped to 15..60
    // minutes and the DAC level to 1100..2700.
    bool BandIsValid() const { return m_min_freq > 0 && m_min_freq < m_max_freq; }
    int MinFreqOrDefault() const { return BandIsValid() ? m_min_freq : kDefaultMinFreq; }
    int MaxFreqOrDefault() const { return BandIsValid() ? m_max_freq : kDefaultMaxFreq; }
    int WindowTimeClamped() const {
        return m_window_time < kMinWindowTime ? kMinWindowTime
                                              : (m_window_time > kMaxWindowTime ? kMaxWindowTime : m_window_time);
    }
    int DacValueClamped() const {
        const int level = m_dac_value.load();
        return level < kMinDacValue ? kMinDacValue : (level > kMaxDacValue ? kMaxDacValue : level);
    }

    int params_ver = 0;
    int m_max_freq = 0;              // Hz, upper end of the accepted carrier band
    int m_min_freq = 0;              // Hz, lower end
    int m_ask_signal_reverse = 0;    // 0 or 1; edited and saved only
    int m_ask_trigger_samples = 0;   // ASK scope span while its trigger is on
    int m_ask_capture_data = 0;      // 1: also dump the ASK port's raw stream
    int m_fsk_capture_data = 0;      // 1: also dump the FSK port's raw stream
    std::string savePath;            // folder in which each connection makes its folder
    std::string m_log_dir;           // current connection's folders; not saved
    std::string m_event_dir;
    std::string m_data_dir;
    int m_skip_version = 0;          // release number last announced
    int m_auto_scope = 0;            // saved and loaded only
    int m_window_time = 0;           // minutes, 15..60 (use WindowTimeClamped)
    std::atomic<int> m_dac_value{0};     // DAC level sent at capture start / after a CEP time-out (use DacValueClamped)
    int m_dac_max = kMaxDacValue;    // DAC slider range; not saved
    int m_dac_min = kMinDacValue;
    int m_dac_locked = 0;            // 1: capture start does not send the DAC level
    std::atomic<int> m_dac_manual{0};    // 1: no automatic DAC levels go to the device
    std::atomic<bool> m_Polarity{false};      // FSK polarity assumed while none detected
    std::atomic<int> m_detected_polarity{0};  // 1, -1 or 0 unknown; not saved
    DeviceInfo m_device_info;        // last record read from the device; not saved
    bool m_b_log_hex = false;        // event log shows packet bytes in hex
};
