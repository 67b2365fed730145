#pragma once

#include "AppParams.h"

#include <cstdint>
#include <string>

// The owner of the settings file "setting.txt" in CUtil::AppDataPath(): loads
// it on first use (writing defaults when it is missing, unreadable, no JSON or
// of a layout older than AppParams::kCurrentVersion) and saves the whole
// document. GUI thread only.
class SettingsFile {
public:
    // The process's settings, created and loaded on first use.
    static SettingsFile* Instance();
    static void Release();

    // Loads `path` into `params` now (defaults and a save when needed).
    SettingsFile(std::string path, AppParams* params);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Writes the whole document. A crash in the middle leaves the old file:
    // the text goes to a temporary file that then replaces it. On failure
    // logs "Save fail, may be dir is readonly." and the path; values stay.
    void Save();
    // savePath followed by "/".
    std::string SaveDir() const;
    const std::string& Path() const { return m_path; }

    static std::string IntToString(int value);
    static std::string FormatMicroseconds(std::int64_t us);

    AppParams* params;

private:
    void Load();
    void ApplyDefaults();
    bool WriteFile(const std::string& text) const;

    std::string m_path;
};
