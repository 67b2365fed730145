#pragma once

#include <string>

// A time text (JSON section "timingsample"); only the views'
// start-of-acquisition item fills it.
struct EventTimingSample {
    std::string time;

    std::string ToJson() const;
    // A text that is no JSON object leaves the section unchanged.
    void FromJson(const std::string& text);
};
