/*
 * Writes and reads the timings section: three texts through PutText/TakeText and two 64-bit times
 * as whole numbers.
 */
#include "EventTimings.h"

#include "JsonFields.h"

std::string EventTimings::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutText(doc, "duration", duration);
    jsonfields::PutInt64(doc, "endTime", endTime);
    jsonfields::PutText(doc, "endTimeStamp", endTimeStamp);
    jsonfields::PutInt64(doc, "startTime", startTime);
    jsonfields::PutText(doc, "startTimeStamp", startTimeStamp);
    return jsonfields::Styled(doc);
}

void EventTimings::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeText(doc, "duration", duration);
    // TakeTime accepts only 0 up to, not including, 2^62 us; a negative or larger time leaves
    // endTime as it was.
    jsonfields::TakeTime(doc, "endTime", endTime);
    jsonfields::TakeText(doc, "endTimeStamp", endTimeStamp);
    jsonfields::TakeTime(doc, "startTime", startTime);
    jsonfields::TakeText(doc, "startTimeStamp", startTimeStamp);
}
