#include "EventFileWriter.h"

#include "EventFileReader.h"
#include "MsgInfo.h"
#include "SystemText.h"

#include <algorithm>
#include <cstdint>

namespace {

// The longest record text the reader keeps whole.
constexpr size_t kMaxRecordBytes = EventFileReader::kRecordBufferSize - 1;

// Calls f on every 8-bit text of the event. A text left out here is never
// shortened: a record too long because of it is written as it is, and the
// reader cuts it.
template <typename Record, typename F>
void ForEachText(Record& e, F&& f)
{
    f(e.common.logData);
    f(e.common.Summary);
    f(e.common.typeString);
    f(e.device.bootLoaderVersion);
    f(e.device.deviceType);
    f(e.device.firmwareBuildDate);
    f(e.device.reserved1);
    f(e.device.firewareVersion);
    f(e.device.hardwareVersion);
    f(e.device.serialNumber);
    f(e.device.reserved2);
    f(e.device.softwareVersion);
    f(e.eventG.phase);
    f(e.packet.dataPacketError);
    f(e.packet.PacketData);
    f(e.packet.Status);
    f(e.timings.duration);
    f(e.timings.endTimeStamp);
    f(e.timings.startTimeStamp);
    f(e.timing.duration);
    f(e.timing.endTimeStamp);
    f(e.timing.startTimeStamp);
    f(e.timingsample.time);
}

// Keeps at most `keep` bytes of an 8-bit text, whole characters only.
void CutText(std::string& text, size_t keep)
{
    text.resize(SystemTextCut(text, keep));
}

// Keeps at most `keep` UTF-16 units of the event text, never half of a pair.
void CutText(QString& text, size_t keep)
{
    if (static_cast<size_t>(text.size()) <= keep) {
        return;
    }
    int end = static_cast<int>(keep);
    if (end > 0 && text.at(end).isLowSurrogate()) {
        --end;
    }
    text.truncate(end);
}

// The record of the event with every text cut to at most `keep` units.
std::string CappedRecord(const MsgInfo& event, size_t keep)
{
    MsgInfo capped(event);
    ForEachText(capped, [keep](std::string& text) { CutText(text, keep); });
    CutText(capped.str, keep);
    return capped.ToJson();
}

}  // namespace

EventFileWriter::~EventFileWriter()
{
    Close();
}

bool EventFileWriter::Open(const std::string& path)
{
    return m_file.Open(path, AppendFile::Mode::Replace);
}

std::string EventFileWriter::RecordText(const MsgInfo& event)
{
    std::string text = event.ToJson();
    if (text.size() <= kMaxRecordBytes) {
        return text;
    }
    // The largest cap on the length of every text that gives a record the
    // reader keeps: the longest texts lose what they must, shorter ones
    // nothing. A text grows when written (up to 7 bytes a byte), so the cap
    // is searched for rather than worked out.
    size_t longest = static_cast<size_t>(event.str.size());
    ForEachText(event, [&longest](const std::string& text) { longest = std::max(longest, text.size()); });
    size_t low = 0;
    size_t high = longest;
    while (low < high) {
        const size_t middle = low + (high - low + 1) / 2;
        if (CappedRecord(event, middle).size() <= kMaxRecordBytes) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return CappedRecord(event, low);
}

bool EventFileWriter::Append(const MsgInfo& event)
{
    if (!m_file.IsOpen()) {
        return false;
    }
    const std::string text = RecordText(event);
    // The record is the text and its terminating zero byte, in one write.
    return m_file.Append(text.c_str(), text.size() + 1);
}

void EventFileWriter::Close()
{
    m_file.Close();
}
