#include "PacketTiming.h"

#include "FormatMicroseconds.h"
#include "JsonFields.h"

PacketTiming PacketTiming::FromBurst(int64_t startUs, int64_t endUs, int64_t carrierHz)
{
    PacketTiming t;
    t.bitTimesUs = endUs - startUs;
    t.carrierCurrentHz = carrierHz;
    t.duration = FormatMicroseconds(t.bitTimesUs);
    t.endTime = endUs;
    t.endTimeStamp = FormatMicroseconds(endUs);
    t.startTime = startUs;
    t.startTimeStamp = FormatMicroseconds(startUs);
    return t;
}

std::string PacketTiming::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutLow32(doc, "bitTimesUs", bitTimesUs);
    jsonfields::PutLow32(doc, "carrierCurrentHz", carrierCurrentHz);
    doc["duration"] = duration;
    jsonfields::PutLow32(doc, "endTime", endTime);
    doc["endTimeStamp"] = endTimeStamp;
    jsonfields::PutLow32(doc, "startTime", startTime);
    doc["startTimeStamp"] = startTimeStamp;
    return jsonfields::Styled(doc);
}

void PacketTiming::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeInt(doc, "bitTimesUs", bitTimesUs);
    jsonfields::TakeInt(doc, "carrierCurrentHz", carrierCurrentHz);
    jsonfields::TakeString(doc, "duration", duration);
    jsonfields::TakeInt(doc, "endTime", endTime);
    jsonfields::TakeString(doc, "endTimeStamp", endTimeStamp);
    jsonfields::TakeInt(doc, "startTime", startTime);
    jsonfields::TakeString(doc, "startTimeStamp", startTimeStamp);
}
