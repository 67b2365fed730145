/*
 * Gives an event its number and its start time, and writes and reads the event document. ToJson
 * stores each section's own JSON text as a string under its key. FromJson reads those strings back
 * and hands each one to that section's FromJson, so a section whose key is missing or not a string
 * stays as it was. FromJson never touches the burst, the packet start or the queue tick, since
 * none of them is written.
 */
#include "MsgInfo.h"

#include "EventCodes.h"
#include "JsonFields.h"
#include "SystemText.h"

MsgInfo::MsgInfo() = default;

// The burst's start wins whenever a burst is attached, even if m_packet_start_us is also set.
std::optional<int64_t> MsgInfo::StartUs() const
{
    if (m_trigger) {
        return m_trigger->m_start_us;
    }
    return m_packet_start_us;
}

MsgInfo::~MsgInfo() = default;

// The group's first and last numbers are both set to n, so a freshly numbered event forms a group
// of one event.
int32_t MsgInfo::SetEventNumber(int32_t n)
{
    id = n;
    eventG.FirstEventNumber = n;
    eventG.lastEventNumber = n;
    return n;
}

std::string MsgInfo::ToJson() const
{
    Json::Value doc(Json::objectValue);
    doc["common"] = common.ToJson();
    doc["device"] = device.ToJson();
    doc["direction"] = Json::UInt(m_direction);
    doc["eventG"] = eventG.ToJson();
    doc["packet"] = packet.ToJson();
    doc["timings"] = timings.ToJson();
    doc["timing"] = timing.ToJson();
    doc["timingsample"] = timingsample.ToJson();
    // The QString goes out as plain UTF-8, so an em dash is written as U+2014 rather than A1 AA.
    // SystemTextToQString decodes valid UTF-8 in the same way when the text is read back.
    doc["str"] = str.toUtf8().toStdString();
    doc["type"] = Json::Int(static_cast<int32_t>(type));
    doc["id"] = Json::Int(id);
    return jsonfields::Styled(doc);
}

void MsgInfo::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    std::string section;
    if (jsonfields::TakeString(doc, "common", section)) {
        common.FromJson(section);
    }
    if (jsonfields::TakeString(doc, "device", section)) {
        device.FromJson(section);
    }
    if (jsonfields::TakeString(doc, "eventG", section)) {
        eventG.FromJson(section);
    }
    if (jsonfields::TakeString(doc, "packet", section)) {
        packet.FromJson(section);
    }
    if (jsonfields::TakeString(doc, "timings", section)) {
        timings.FromJson(section);
    }
    if (jsonfields::TakeString(doc, "timing", section)) {
        timing.FromJson(section);
    }
    if (jsonfields::TakeString(doc, "timingsample", section)) {
        timingsample.FromJson(section);
    }
    // Read through SystemTextToQString rather than as UTF-8 alone, so an A1 AA pair becomes an em
    // dash and any other stray byte becomes U+FFFD instead of failing.
    std::string text8;
    if (jsonfields::TakeString(doc, "str", text8)) {
        str = SystemTextToQString(text8);
    }
    jsonfields::TakeInt(doc, "type", type);
    jsonfields::TakeInt(doc, "id", id);
    // Files from before have no direction: their events stay of neither side.
    int32_t direction = 0;
    // Example: 2 is kept as Rx, while 3, -1 or a value that is not an integer gives 0.
    const bool known = jsonfields::TakeInt(doc, "direction", direction) && direction >= 0 &&
                       direction <= static_cast<int32_t>(Direction::Rx);
    m_direction = known ? static_cast<uint32_t>(direction) : Direction::None;
}
