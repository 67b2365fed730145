#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class MsgInfo;

// Reads an event file a batch of events at a time, so a review shows a huge
// file while it is read and never holds more of it than one batch and one
// record. A record is the bytes up to its zero byte (the last may end at the
// end of the file); a record longer than the record buffer keeps its first
// EventFileReader::kRecordBufferSize - 1 bytes and the rest of it is
// skipped. Events are numbered from 1 in file order. A record of length 0
// (a zero byte right after another, a file of zeros) holds nothing: it is
// no event and is only counted.
//
// Files are outside input: any bytes give events or empty records, never a
// crash. One thread at a time.
class EventFileStream {
public:
    EventFileStream();
    ~EventFileStream();
    EventFileStream(const EventFileStream&) = delete;
    EventFileStream& operator=(const EventFileStream&) = delete;

    // False when the file cannot be opened or read at all (a folder, say),
    // and, without opening it, for anything but a regular file (a named
    // pipe, a device), through links too.
    bool Open(const std::string& path);
    // Appends the next events to `out`: at most maxEvents, and no more
    // once the bytes read in this call reach maxBytes (a long record then
    // goes on in the next call; empty records count), so a file of nothing
    // but zeros still comes in bounded steps. Returns false once the file is
    // read to its end (or a read fails); `out` may have grown in that last
    // call too.
    bool ReadBatch(size_t maxEvents, size_t maxBytes, std::vector<std::shared_ptr<MsgInfo>>& out);

    bool AtEnd() const { return m_at_end; }
    uint64_t BytesRead() const { return m_bytes_read; }
    // The file's size when opened (0 when unknown).
    uint64_t FileSize() const { return m_file_size; }
    int32_t EventsRead() const { return m_next_number - 1; }
    int64_t EmptyRecords() const { return m_empty_records; }

private:
    // Refills the chunk; false at the end of the file or on a read error.
    bool Fill();
    void Close();

    std::FILE* m_file = nullptr;
    std::vector<char> m_chunk;
    size_t m_chunk_pos = 0;
    size_t m_chunk_len = 0;
    // The record being read: what is kept of it, and whether any byte of it
    // was read before its zero byte.
    std::string m_record;
    bool m_record_started = false;
    bool m_at_end = false;
    uint64_t m_bytes_read = 0;
    uint64_t m_file_size = 0;
    int32_t m_next_number = 1;
    int64_t m_empty_records = 0;
};
