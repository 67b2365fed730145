#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A capture file that grows a record at a time (an event, a batch of log
// lines, a piece of a port's byte stream, a measurement line). Each record
// reaches the file whole or not at all: when the disk refuses a write (full,
// over a size limit), what went in of that record is cut off again, so the
// file ends with its last whole record and later records, which are still
// tried, start cleanly after it. What was written before is never touched.
// The first failed write of each opened file is written to the process log
// and kept for the GUI thread to tell (TakeFailures).
//
// Threads: Open, Append and Close by one thread at a time; TakeFailures from
// any thread.
class AppendFile {
public:
    enum class Mode {
        Replace,  // created, or emptied when it exists ("wb")
        New,      // created; fails when the name exists ("wbx")
    };

    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Closes a file still open, then opens path (bytes, no translation).
    // False when it can't be opened; errno then says why.
    bool Open(const std::string& path, Mode mode);
    // Writes the record; false (nothing of it in the file) when no file is
    // open or the write failed.
    bool Append(const void* bytes, size_t size);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    // The file opened last (kept after Close).
    const std::string& Path() const { return m_path; }
    // Records refused since Open.
    uint64_t FailedRecords() const { return m_failed_records; }

    // "Can't write <path>: <reason>" for the first failure of each file
    // opened, oldest first, each handed out once; kept over Close and Open.
    std::vector<std::string> TakeFailures();

private:
    void Fail(int error);

    int m_fd = -1;
    std::string m_path;
    uint64_t m_size = 0;  // bytes of whole records
    uint64_t m_failed_records = 0;
    // A cut that did not succeed leaves part of a record at the end: nothing
    // more is written after it.
    bool m_stuck = false;
    std::mutex m_mutex;
    std::vector<std::string> m_untold;
};
