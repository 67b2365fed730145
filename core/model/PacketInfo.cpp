#include "PacketInfo.h"

#include "JsonFields.h"

std::string PacketInfo::ToJson() const
{
    Json::Value doc(Json::objectValue);
    doc["PacketData"] = PacketData;
    doc["Status"] = Status;
    doc["controlErrorFreq"] = Json::Int(controlErrorFreq);
    doc["controlErrorValue"] = static_cast<double>(controlErrorValue);
    doc["dataPacketError"] = dataPacketError;
    jsonfields::PutLow32(doc, "numbytesInPacket", numbytesInPacket);
    jsonfields::PutLow32(doc, "premambleCount", premambleCount);
    return jsonfields::Styled(doc);
}

void PacketInfo::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeString(doc, "PacketData", PacketData);
    jsonfields::TakeString(doc, "Status", Status);
    jsonfields::TakeInt(doc, "controlErrorFreq", controlErrorFreq);
    jsonfields::TakeReal(doc, "controlErrorValue", controlErrorValue);
    jsonfields::TakeString(doc, "dataPacketError", dataPacketError);
    jsonfields::TakeInt(doc, "numbytesInPacket", numbytesInPacket);
    jsonfields::TakeInt(doc, "premambleCount", premambleCount);
}
