#pragma once

#include <cstdio>
#include <string>

// One measurement text file of a monitor run. Each line is flushed as it is
// written, so a crash or a long capture loses nothing already measured.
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
    // Writes the bytes and flushes; errors are ignored (the caller goes on).
    void WriteLine(const char* text, std::size_t length);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Path() const { return m_path; }

    // The first free name of `dir` + `stem` [+ "_N"] + `suffix`.
    static std::string FreeName(const std::string& dir, const std::string& stem,
                                const std::string& suffix);

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
};
