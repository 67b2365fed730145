#pragma once

#include "AppendFile.h"

#include <string>
#include <vector>

class MsgInfo;

// Writes an event file: each record is the event's JSON document followed by
// one zero byte, written as the event arrives, so a crash loses no event that
// was taken. A record the disk refuses is left out whole (AppendFile). Used
// on the GUI thread only.
class EventFileWriter {
public:
    EventFileWriter() = default;
    ~EventFileWriter();
    EventFileWriter(const EventFileWriter&) = delete;
    EventFileWriter& operator=(const EventFileWriter&) = delete;

    // Closes a file still open, then creates (or truncates) path as bytes.
    // False when it cannot be opened; the writer is then closed.
    bool Open(const std::string& path);
    // Appends one record (RecordText); false when no file is open or the
    // write failed (then nothing of the record is in the file).
    bool Append(const MsgInfo& event);
    // The event's JSON document as a record holds it: never longer than the
    // reader keeps (EventFileReader::kRecordBufferSize - 1 bytes), so every
    // record written reads back. A longer one has its longest texts
    // shortened, by whole characters and by no more than needed; every other
    // field stays.
    static std::string RecordText(const MsgInfo& event);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    // The first write failure of each file, once (AppendFile::TakeFailures).
    std::vector<std::string> TakeFailures() { return m_file.TakeFailures(); }

private:
    AppendFile m_file;
};
