#pragma once

#include "AppendFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A raw sample dump: every byte a data port delivered, in the connection
// folder, optionally after a 40-byte header (the maker name at 0, the local
// date and time at 8, the rest zero). Written by one thread; each piece
// received goes in whole or not at all (AppendFile).
class RawDump {
public:
    static constexpr size_t kHeaderSize = 40;

    RawDump() = default;
    ~RawDump();
    RawDump(const RawDump&) = delete;
    RawDump& operator=(const RawDump&) = delete;

    // Opens m_data_dir + the local time + suffix (".2k.bin", ".fsk.bin"),
    // closing an earlier dump; false when the file can't be made.
    bool Open(const std::string& suffix, bool header);
    // Appends unbuffered, so a crash loses nothing written before it.
    void Write(const uint8_t* bytes, size_t size);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    // The first write failure of each dump, once; any thread.
    std::vector<std::string> TakeFailures() { return m_file.TakeFailures(); }

private:
    AppendFile m_file;
};
