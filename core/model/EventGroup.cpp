/*
 * Writes the group section's four numbers and its phase text to JSON and reads them back. A field
 * is taken only when present with its exact type.
 */
#include "EventGroup.h"

#include "JsonFields.h"

std::string EventGroup::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutInt64(doc, "FirstEventNumber", FirstEventNumber);
    jsonfields::PutInt64(doc, "eventCount", eventCount);
    jsonfields::PutInt64(doc, "failureCount", failureCount);
    jsonfields::PutInt64(doc, "lastEventNumber", lastEventNumber);
    jsonfields::PutText(doc, "phase", phase);
    jsonfields::PutInt64(doc, "warningCount", warningCount);
    return jsonfields::Styled(doc);
}

void EventGroup::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    // The two event numbers take any signed 64-bit whole number. The three counts must lie in
    // 0..kMaxCount; a negative or larger count leaves its field as it was.
    jsonfields::TakeInt(doc, "FirstEventNumber", FirstEventNumber);
    jsonfields::TakeCount(doc, "eventCount", eventCount);
    jsonfields::TakeCount(doc, "failureCount", failureCount);
    jsonfields::TakeInt(doc, "lastEventNumber", lastEventNumber);
    jsonfields::TakeText(doc, "phase", phase);
    jsonfields::TakeCount(doc, "warningCount", warningCount);
}
