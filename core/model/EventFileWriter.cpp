#include "EventFileWriter.h"

#include "MsgInfo.h"

EventFileWriter::~EventFileWriter()
{
    Close();
}

bool EventFileWriter::Open(const std::string& path)
{
    return m_file.Open(path, AppendFile::Mode::Replace);
}

bool EventFileWriter::Append(const MsgInfo& event)
{
    if (!m_file.IsOpen()) {
        return false;
    }
    const std::string text = event.ToJson();
    // The record is the text and its terminating zero byte, in one write.
    return m_file.Append(text.c_str(), text.size() + 1);
}

void EventFileWriter::Close()
{
    m_file.Close();
}
