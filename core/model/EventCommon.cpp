/*
 * Writes and reads the four common event fields as one JSON object through the jsonfields helpers.
 */
#include "EventCommon.h"

#include "JsonFields.h"

std::string EventCommon::ToJson() const
{
    // The keys are the same four names that FromJson reads back.
    Json::Value doc(Json::objectValue);
    jsonfields::PutText(doc, "Summary", Summary);
    jsonfields::PutInt64(doc, "eventNumber", eventNumber);
    jsonfields::PutText(doc, "logData", logData);
    jsonfields::PutText(doc, "typeString", typeString);
    return jsonfields::Styled(doc);
}

void EventCommon::FromJson(const std::string& text)
{
    Json::Value doc;
    // Text that does not parse as an object leaves every field unchanged.
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeText(doc, "Summary", Summary);
    jsonfields::TakeInt(doc, "eventNumber", eventNumber);
    jsonfields::TakeText(doc, "logData", logData);
    jsonfields::TakeText(doc, "typeString", typeString);
}
