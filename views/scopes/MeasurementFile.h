#pragma once

#include "AppendFile.h"

#include <string>
#include <vector>

// One measurement text file of a monitor run. Each line is written unbuffered
// as it comes, so a crash or a long capture loses nothing already measured;
// a line the disk refuses is left out whole (AppendFile).
class MeasurementFile {
public:
    MeasurementFile() = default;
    ~MeasurementFile();
    MeasurementFile(const MeasurementFile&) = delete;
    MeasurementFile& operator=(const MeasurementFile&) = delete;

    // Creates `dir` + `stem` + `suffix` ("wb"); when that name is taken (two
    // runs in one second) `dir` + `stem` + "_2" + `suffix`, "_3" ... so no run
    // replaces another's file. False when it can't be created.
    bool Open(const std::string& dir, const std::string& stem, const std::string& suffix);
    // Writes the line; a failure is logged and kept (TakeFailures), and the
    // caller goes on.
    void WriteLine(const char* text, std::size_t length);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& Path() const { return m_path; }
    // The first write failure of each file, once (AppendFile::TakeFailures).
    std::vector<std::string> TakeFailures() { return m_file.TakeFailures(); }

    // The first free name of `dir` + `stem` [+ "_N"] + `suffix`.
    static std::string FreeName(const std::string& dir, const std::string& stem,
                                const std::string& suffix);

private:
    AppendFile m_file;
    std::string m_path;
};
