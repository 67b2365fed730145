#include "EventCommon.h"

#include "JsonFields.h"

std::string EventCommon::ToJson() const
{
    Json::Value doc(Json::objectValue);
    doc["Summary"] = Summary;
    jsonfields::PutLow32(doc, "eventNumber", eventNumber);
    doc["logData"] = logData;
    doc["typeString"] = typeString;
    return jsonfields::Styled(doc);
}

void EventCommon::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeString(doc, "Summary", Summary);
    jsonfields::TakeInt(doc, "eventNumber", eventNumber);
    jsonfields::TakeString(doc, "logData", logData);
    jsonfields::TakeString(doc, "typeString", typeString);
}
