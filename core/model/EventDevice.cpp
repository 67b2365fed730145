#include "EventDevice.h"

#include "JsonFields.h"

std::string EventDevice::ToJson() const
{
    Json::Value doc(Json::objectValue);
    doc["bootLoaderVersion"] = bootLoaderVersion;
    doc["deviceType"] = deviceType;
    doc["firewareVersion"] = firewareVersion;
    doc["firmwareBuildDate"] = firmwareBuildDate;
    doc["hardwareVersion"] = hardwareVersion;
    doc["serialNumber"] = serialNumber;
    doc["softwareVersion"] = softwareVersion;
    return jsonfields::Styled(doc);
}

void EventDevice::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeString(doc, "bootLoaderVersion", bootLoaderVersion);
    jsonfields::TakeString(doc, "deviceType", deviceType);
    jsonfields::TakeString(doc, "firewareVersion", firewareVersion);
    jsonfields::TakeString(doc, "firmwareBuildDate", firmwareBuildDate);
    jsonfields::TakeString(doc, "hardwareVersion", hardwareVersion);
    jsonfields::TakeString(doc, "serialNumber", serialNumber);
    jsonfields::TakeString(doc, "softwareVersion", softwareVersion);
}
