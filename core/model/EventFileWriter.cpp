#include "EventFileWriter.h"

#include "MsgInfo.h"

EventFileWriter::~EventFileWriter()
{
    Close();
}

bool EventFileWriter::Open(const std::string& path)
{
    Close();
    m_file = std::fopen(path.c_str(), "wb");
    return m_file != nullptr;
}

bool EventFileWriter::Append(const MsgInfo& event)
{
    if (m_file == nullptr) {
        return false;
    }
    const std::string text = event.ToJson();
    // The record is the text and its terminating zero byte.
    const size_t size = text.size() + 1;
    const bool written = std::fwrite(text.c_str(), 1, size, m_file) == size;
    return std::fflush(m_file) == 0 && written;
}

void EventFileWriter::Close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}
