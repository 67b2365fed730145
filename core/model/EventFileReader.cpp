/*
 * Turns event records into MsgInfo events. A file is read through EventFileStream batches, and
 * bytes in memory are split at their zero bytes. Each nonempty record is parsed by MakeEvent and
 * numbered in order.
 */
#include "EventFileReader.h"

#include "EventFileStream.h"
#include "MsgInfo.h"

#include <algorithm>
#include <cstdint>

size_t EventFileReader::ReadZeroTerminated(std::FILE* file, char* buffer, size_t capacity,
                                           size_t* stored)
{
    size_t consumed = 0;
    size_t kept = 0;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        ++consumed;
        if (c == 0) {
            break;
        }
        // The check leaves room for the closing zero. With capacity 4, the bytes "abcde" and then
        // 0 store "abc", set *stored to 3 and return 6.
        if (kept + 1 < capacity) {
            buffer[kept++] = static_cast<char>(c);
        }
    }
    // With capacity 0 nothing is written, not even the zero byte.
    if (capacity > 0) {
        buffer[kept] = '\0';
    }
    if (stored != nullptr) {
        *stored = kept;
    }
    return consumed;
}

bool EventFileReader::ReadFile(const std::string& path,
                               std::vector<std::shared_ptr<MsgInfo>>& events, int64_t* emptyRecords)
{
    events.clear();
    EventFileStream stream;
    if (!stream.Open(path)) {
        return false;
    }
    // With SIZE_MAX for both limits, one batch can run to the end of the file; the empty body only
    // repeats the call until ReadBatch reports the end.
    while (stream.ReadBatch(SIZE_MAX, SIZE_MAX, events)) {
    }
    if (emptyRecords != nullptr) {
        *emptyRecords = stream.EmptyRecords();
    }
    return true;
}

std::vector<std::shared_ptr<MsgInfo>> EventFileReader::ReadBytes(const std::string& bytes,
                                                                 int64_t* emptyRecords)
{
    std::vector<std::shared_ptr<MsgInfo>> events;
    int64_t empty = 0;
    int32_t n = 1;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t zero = bytes.find('\0', pos);
        const size_t end = zero == std::string::npos ? bytes.size() : zero;
        // Bytes "{}\0\0x" give event 1 from "{}", one empty record, and event 2 from "x", which
        // ends without a zero.
        if (end == pos) {
            ++empty;
        } else {
            // Same cut as EventFileStream: only the first kRecordBufferSize - 1 bytes are kept.
            const size_t length = std::min(end - pos, kRecordBufferSize - 1);
            events.push_back(MakeEvent(bytes.substr(pos, length), n++));
        }
        pos = zero == std::string::npos ? bytes.size() : zero + 1;
    }
    if (emptyRecords != nullptr) {
        *emptyRecords = empty;
    }
    return events;
}

std::shared_ptr<MsgInfo> EventFileReader::MakeEvent(const std::string& text, int32_t n)
{
    auto event = std::make_shared<MsgInfo>();
    event->FromJson(text);
    // This is set after FromJson, so the file order gives the number whatever the record text
    // holds.
    event->SetEventNumber(n);
    return event;
}
