/*
 * Keeps every added entry in memory under a mutex. Once OpenFile succeeds, it also writes each
 * entry as one JSON line and flushes it at once, so the file stays current while the device runs.
 */
#include "Transcript.h"

#include <cstdio>

bool Transcript::OpenFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.open(path, std::ios::out | std::ios::trunc);
    return m_file.good();
}

void Transcript::Add(Entry entry) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file.is_open()) {
        m_file << JsonLine(entry) << '\n';
        m_file.flush();
    }
    // At kMaxEntries the oldest tenth (10000 entries) is removed in one erase, instead of one
    // entry on every Add.
    if (m_entries.size() >= kMaxEntries) m_entries.erase(m_entries.begin(), m_entries.begin() + kMaxEntries / 10);
    m_entries.push_back(std::move(entry));
}

std::vector<Transcript::Entry> Transcript::Entries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

void Transcript::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

// Two lowercase digits per byte, high nibble first: {0x09, 0x00} gives "0900".
std::string Transcript::Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

std::string Transcript::JsonLine(const Entry& entry) {
    char time[32];
    // The time is written with three decimals: 12.5 gives 12.500.
    std::snprintf(time, sizeof time, "%.3f", entry.timeMs);
    // Port names are our own fixed words, so they need no escaping.
    return std::string("{\"t_ms\":") + time + ",\"port\":\"" + entry.port + "\",\"com\":" +
           std::to_string(entry.com) + ",\"dir\":\"" + (entry.received ? "rx" : "tx") +
           "\",\"bytes\":\"" + Hex(entry.bytes) + "\"}";
}
