/*
 * Writes and reads the single time text of the timingsample section, carrying bytes from 0x80 up
 * as characters U+0080..U+00FF.
 */
#include "EventTimingSample.h"

#include "JsonFields.h"

std::string EventTimingSample::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutText(doc, "time", time);
    return jsonfields::Styled(doc);
}

void EventTimingSample::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeText(doc, "time", time);
}
