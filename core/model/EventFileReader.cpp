#include "EventFileReader.h"

#include "MsgInfo.h"

#include <algorithm>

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
        if (kept + 1 < capacity) {
            buffer[kept++] = static_cast<char>(c);
        }
    }
    if (capacity > 0) {
        buffer[kept] = '\0';
    }
    if (stored != nullptr) {
        *stored = kept;
    }
    return consumed;
}

bool EventFileReader::ReadFile(const std::string& path,
                               std::vector<std::shared_ptr<MsgInfo>>& events)
{
    events.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<char> buffer(kRecordBufferSize);
    int32_t n = 1;
    size_t stored = 0;
    while (ReadZeroTerminated(file, buffer.data(), buffer.size(), &stored) > 0) {
        events.push_back(MakeEvent(std::string(buffer.data(), stored), n++));
    }
    // A folder opens for reading on Linux but fails at its first read: that
    // is a file that can't be opened, not an empty one.
    const bool unreadable = std::ferror(file) != 0 && events.empty();
    std::fclose(file);
    return !unreadable;
}

std::vector<std::shared_ptr<MsgInfo>> EventFileReader::ReadBytes(const std::string& bytes)
{
    std::vector<std::shared_ptr<MsgInfo>> events;
    int32_t n = 1;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t zero = bytes.find('\0', pos);
        const size_t end = zero == std::string::npos ? bytes.size() : zero;
        const size_t length = std::min(end - pos, kRecordBufferSize - 1);
        events.push_back(MakeEvent(bytes.substr(pos, length), n++));
        pos = zero == std::string::npos ? bytes.size() : zero + 1;
    }
    return events;
}

std::shared_ptr<MsgInfo> EventFileReader::MakeEvent(const std::string& text, int32_t n)
{
    auto event = std::make_shared<MsgInfo>();
    event->FromJson(text);
    event->SetEventNumber(n);
    return event;
}
