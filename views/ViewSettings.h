#pragma once

#include "EventDevice.h"

#include <QString>

// Frequency bounds of the operating frequency, Hz.
struct FrequencyRange {
    int min_hz = 0;
    int max_hz = 0;
};

// The settings the live views read, in one place. GUI thread; every call
// reads the process-wide settings record afresh.
class ViewSettings {
public:
    static FrequencyRange Frequency();
    // m_window_time in minutes, clamped to 15..60.
    static int WindowTimeMinutes();
    // The event log shows packets as hex bytes.
    static bool LogHex();
    // The current connection's folders (empty before the first connect).
    static QString EventDir();
    static QString LogDir();
    // The device texts of the last device-information record, as the
    // event's "device" section holds them (serial number as hex pairs).
    static EventDevice DeviceTexts();
};
