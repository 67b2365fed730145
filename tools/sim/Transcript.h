#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

// What went over the simulated device's command channel: every frame it
// received and every reply it sent (sample blocks are not listed). Each entry
// is also written as one JSON line when a file is given:
//   {"t_ms":12.5,"port":"control","com":4,"dir":"rx","bytes":"0900"}
// Thread-safe: the device thread adds, tests read.
class Transcript {
public:
    struct Entry {
        double timeMs = 0;     // since the device started
        std::string port;      // "ask", "control", "fsk"
        int com = 0;           // the port's COM number
        bool received = true;  // false: a reply the device sent
        std::vector<std::uint8_t> bytes;
    };

    // Entries kept in memory; the oldest go first beyond this.
    static constexpr std::size_t kMaxEntries = 100000;

    // Opens (truncates) the JSON-lines file; false when it can't be written.
    bool OpenFile(const std::string& path);
    void Add(Entry entry);
    std::vector<Entry> Entries() const;
    void Clear();

    // The JSON line of one entry (no line end).
    static std::string JsonLine(const Entry& entry);
    static std::string Hex(const std::vector<std::uint8_t>& bytes);

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::ofstream m_file;
};
