#include "EventFileStream.h"

#include "EventFileReader.h"
#include "MsgInfo.h"

#include "RegularFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes read from the file at a time.
constexpr size_t kChunkBytes = 64 * 1024;

}  // namespace

EventFileStream::EventFileStream() = default;

EventFileStream::~EventFileStream()
{
    Close();
}

void EventFileStream::Close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool EventFileStream::Open(const std::string& path)
{
    Close();
    m_chunk.assign(kChunkBytes, 0);
    m_chunk_pos = m_chunk_len = 0;
    m_record.clear();
    m_record_started = false;
    m_at_end = false;
    m_bytes_read = 0;
    m_next_number = 1;
    m_empty_records = 0;
    m_file_size = 0;

    // Only a regular file (through links) is an event file: a named pipe
    // would hold the open, and the window, until a writer came, and a
    // device such as /dev/zero never ends.
    RegularFile file(path);
    m_file_size = file.Size();
    m_file = file.TakeStream();
    if (m_file == nullptr) {
        return false;
    }
    // A file that fails at its first read is one that can't be read, not an
    // empty one.
    if (!Fill() && std::ferror(m_file) != 0) {
        Close();
        return false;
    }
    return true;
}

bool EventFileStream::Fill()
{
    m_chunk_pos = 0;
    m_chunk_len = m_file == nullptr ? 0 : std::fread(m_chunk.data(), 1, m_chunk.size(), m_file);
    return m_chunk_len > 0;
}

bool EventFileStream::ReadBatch(size_t maxEvents, size_t maxBytes, std::vector<std::shared_ptr<MsgInfo>>& out)
{
    const size_t keep = EventFileReader::kRecordBufferSize - 1;
    size_t events = 0;
    uint64_t bytes = 0;
    while (!m_at_end && events < maxEvents && bytes < maxBytes) {
        if (m_chunk_pos == m_chunk_len && !Fill()) {
            m_at_end = true;
            Close();
            // The last record may end at the end of the file.
            if (!m_record_started) {
                break;
            }
        } else {
            const char* begin = m_chunk.data() + m_chunk_pos;
            const size_t available = m_chunk_len - m_chunk_pos;
            const void* zero = std::memchr(begin, 0, available);
            const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - begin) : available;
            if (m_record.size() < keep) {
                m_record.append(begin, std::min(length, keep - m_record.size()));
            }
            m_record_started = m_record_started || length > 0;
            const size_t consumed = length + (zero ? 1 : 0);
            m_chunk_pos += consumed;
            m_bytes_read += consumed;
            bytes += consumed;
            if (!zero) {
                continue;
            }
        }
        // A record is complete.
        if (m_record_started) {
            out.push_back(EventFileReader::MakeEvent(m_record, m_next_number++));
            ++events;
        } else {
            ++m_empty_records;
        }
        m_record.clear();
        m_record_started = false;
    }
    return !m_at_end;
}
