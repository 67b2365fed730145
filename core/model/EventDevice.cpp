/*
 * Writes the device section as a JSON object of seven texts and reads it back. Each 8-bit text
 * passes through jsonfields, so bytes from 0x80 up travel as characters U+0080..U+00FF and return
 * as the same bytes. reserved1 and reserved2 take no part in either direction.
 */
#include "EventDevice.h"

#include "JsonFields.h"

std::string EventDevice::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutText(doc, "bootLoaderVersion", bootLoaderVersion);
    jsonfields::PutText(doc, "deviceType", deviceType);
    jsonfields::PutText(doc, "firewareVersion", firewareVersion);
    jsonfields::PutText(doc, "firmwareBuildDate", firmwareBuildDate);
    jsonfields::PutText(doc, "hardwareVersion", hardwareVersion);
    jsonfields::PutText(doc, "serialNumber", serialNumber);
    jsonfields::PutText(doc, "softwareVersion", softwareVersion);
    return jsonfields::Styled(doc);
}

void EventDevice::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    // Each member is taken only when it is present as a JSON string; a missing or mistyped one
    // leaves its field as it was, so a partial section updates only what it holds.
    jsonfields::TakeText(doc, "bootLoaderVersion", bootLoaderVersion);
    jsonfields::TakeText(doc, "deviceType", deviceType);
    jsonfields::TakeText(doc, "firewareVersion", firewareVersion);
    jsonfields::TakeText(doc, "firmwareBuildDate", firmwareBuildDate);
    jsonfields::TakeText(doc, "hardwareVersion", hardwareVersion);
    jsonfields::TakeText(doc, "serialNumber", serialNumber);
    jsonfields::TakeText(doc, "softwareVersion", softwareVersion);
}
