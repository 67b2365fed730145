#pragma once

#include <QString>

#include <string>

class AppParams;

// The eleven settings the "Device Configuration" window edits, with the
// checks "Save" makes. Plain values: the window fills one from its property
// rows and from AppParams.
struct AppConfigValues {
    bool ask_signal_reverse = false;
    bool ask_capture_data = false;
    int ask_trigger_samples = 0;
    int dac_value = 0;
    bool fsk_capture_data = false;
    int min_freq = 0;       // Hz
    int max_freq = 0;       // Hz
    std::string save_path;  // UTF-8
    int window_time = 0;    // minutes
    bool polarity = false;
    bool log_hex = false;

    // The values as the window shows them. A stored value that "Save" would
    // refuse is shown as the value the program runs with instead (a band
    // limit of 0 or less as its default; the window time and the DAC level
    // clamped into their ranges), so a loaded file never blocks a save.
    static AppConfigValues FromParams(const AppParams& params);

    // Why "Save" must refuse these values, as the warning's text; empty when
    // they may be stored. The first failing check wins, in this order: the
    // band (0 < min < max), the window time (15..60), the DAC level (the DAC
    // slider's range of params, which the device is sent).
    QString Refusal(const AppParams& params) const;

    // Stores every value into params (booleans as 0 or 1).
    void StoreInto(AppParams& params) const;
};
