#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class MsgInfo;

// Reads event files: records of JSON text, each closed by a zero byte (the
// last may end at the end of the file). Files are outside input: any bytes
// give events, never a crash. Every record becomes one event numbered from 1
// in file order, with its defaults where the record does not parse; a record
// of length 0 holds nothing and is no event (emptyRecords counts them).
// EventFileStream reads a file by the same rules a batch at a time.
class EventFileReader {
public:
    // The record buffer, closing zero byte included. A longer record keeps
    // its first kRecordBufferSize - 1 bytes (so it no longer parses and
    // becomes a numbered empty event); the rest of it up to its zero byte is
    // skipped, and the records after it read normally.
    static constexpr size_t kRecordBufferSize = 131072;

    // Reads one record into buffer (capacity bytes): the bytes up to and
    // including the next zero byte, or to the end of the file. Returns the
    // number of bytes consumed from the file (0 at its end); at most
    // capacity - 1 of them are stored, followed by a zero byte, and *stored
    // (when given) gets how many, without any closing zero byte.
    static size_t ReadZeroTerminated(std::FILE* file, char* buffer, size_t capacity,
                                     size_t* stored);

    // Reads the whole file; false (and no events) when it cannot be opened
    // or read at all (a folder, say) or is no regular file
    // (EventFileStream::Open).
    static bool ReadFile(const std::string& path, std::vector<std::shared_ptr<MsgInfo>>& events,
                         int64_t* emptyRecords = nullptr);

    // The same rules on bytes already in memory.
    static std::vector<std::shared_ptr<MsgInfo>> ReadBytes(const std::string& bytes,
                                                           int64_t* emptyRecords = nullptr);

    // One event from one record's text, numbered n.
    static std::shared_ptr<MsgInfo> MakeEvent(const std::string& text, int32_t n);
};
