#include "EventGroup.h"

#include "JsonFields.h"

std::string EventGroup::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutLow32(doc, "FirstEventNumber", FirstEventNumber);
    jsonfields::PutLow32(doc, "eventCount", eventCount);
    jsonfields::PutLow32(doc, "failureCount", failureCount);
    jsonfields::PutLow32(doc, "lastEventNumber", lastEventNumber);
    doc["phase"] = phase;
    jsonfields::PutLow32(doc, "warningCount", warningCount);
    return jsonfields::Styled(doc);
}

void EventGroup::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeInt(doc, "FirstEventNumber", FirstEventNumber);
    jsonfields::TakeInt(doc, "eventCount", eventCount);
    jsonfields::TakeInt(doc, "failureCount", failureCount);
    jsonfields::TakeInt(doc, "lastEventNumber", lastEventNumber);
    jsonfields::TakeString(doc, "phase", phase);
    jsonfields::TakeInt(doc, "warningCount", warningCount);
}
