#pragma once

#include <cstdio>
#include <string>

class MsgInfo;

// Writes an event file: each record is the event's JSON document followed by
// one zero byte, written and flushed as the event arrives, so a crash loses
// no event that was taken. Used on the GUI thread only.
class EventFileWriter {
public:
    EventFileWriter() = default;
    ~EventFileWriter();
    EventFileWriter(const EventFileWriter&) = delete;
    EventFileWriter& operator=(const EventFileWriter&) = delete;

    // Closes a file still open, then creates (or truncates) path as bytes.
    // False when it cannot be opened; the writer is then closed.
    bool Open(const std::string& path);
    // Appends one record; false when no file is open or the write failed.
    bool Append(const MsgInfo& event);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
};
