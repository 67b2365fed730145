#pragma once

#include "AppParams.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The owner of the settings file "setting.txt" in CUtil::AppDataPath(): loads
// it on first use (writing defaults when it is missing, unreadable, no JSON or
// of a layout older than AppParams::kCurrentVersion) and saves the whole
// document. Only a regular file (links followed) of at most 1 MiB is read:
// anything else under the name (a folder, a pipe, a device, a huge file) is a
// file that can't be read, which the process log tells in one line before the
// defaults are used. GUI thread only.
class SettingsFile {
public:
    // The document this program writes is about 500 bytes, its longest value
    // a folder path; 1 MiB is far beyond any settings file it could write,
    // and still read at start without a pause or a noticeable amount of memory.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // The process's settings, created and loaded on first use.
    static SettingsFile* Instance();
    static void Release();

    // Loads `path` into `params` now (defaults and a save when needed).
    SettingsFile(std::string path, AppParams* params);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Writes the whole document. A crash in the middle leaves the old file:
    // the text goes to a temporary file that then replaces it. A folder, pipe
    // or device under the name is not replaced: the save fails. On failure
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
