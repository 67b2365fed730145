#pragma once

#include <string>

// The device's identity texts (JSON section "device"); only the views'
// start-of-acquisition item fills it. Mirrors the text fields of the
// device-information record; serialNumber is the hex text of its nine bytes.
struct EventDevice {
    std::string bootLoaderVersion;
    std::string deviceType;
    std::string firmwareBuildDate;
    // Copied with the section, never written to or read from JSON.
    std::string reserved1;
    std::string firewareVersion;
    std::string hardwareVersion;
    std::string serialNumber;
    // Copied with the section, never written to or read from JSON.
    std::string reserved2;
    std::string softwareVersion;

    std::string ToJson() const;
    // A text that is no JSON object leaves the section unchanged.
    void FromJson(const std::string& text);
};
