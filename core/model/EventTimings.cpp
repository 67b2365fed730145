#include "EventTimings.h"

#include "JsonFields.h"

std::string EventTimings::ToJson() const
{
    Json::Value doc(Json::objectValue);
    doc["duration"] = duration;
    jsonfields::PutLow32(doc, "endTime", endTime);
    doc["endTimeStamp"] = endTimeStamp;
    jsonfields::PutLow32(doc, "startTime", startTime);
    doc["startTimeStamp"] = startTimeStamp;
    return jsonfields::Styled(doc);
}

void EventTimings::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeString(doc, "duration", duration);
    jsonfields::TakeInt(doc, "endTime", endTime);
    jsonfields::TakeString(doc, "endTimeStamp", endTimeStamp);
    jsonfields::TakeInt(doc, "startTime", startTime);
    jsonfields::TakeString(doc, "startTimeStamp", startTimeStamp);
}
