/*
 * Writes and reads the "packet" section of an event. Texts go through PutText and TakeText and the
 * 64-bit counts through PutInt64 and TakeInt. The float control-error value is widened to a double
 * for JSON and read back by TakeReal.
 */
#include "PacketInfo.h"

#include "JsonFields.h"

std::string PacketInfo::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutText(doc, "PacketData", PacketData);
    jsonfields::PutText(doc, "Status", Status);
    doc["controlErrorFreq"] = Json::Int(controlErrorFreq);
    doc["controlErrorValue"] = static_cast<double>(controlErrorValue);
    jsonfields::PutText(doc, "dataPacketError", dataPacketError);
    jsonfields::PutInt64(doc, "numbytesInPacket", numbytesInPacket);
    // The key keeps the member's spelling "premambleCount". FromJson reads the same key, so the
    // writer and the reader must change together or the count is lost on reading.
    jsonfields::PutInt64(doc, "premambleCount", premambleCount);
    return jsonfields::Styled(doc);
}

void PacketInfo::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeText(doc, "PacketData", PacketData);
    jsonfields::TakeText(doc, "Status", Status);
    jsonfields::TakeInt(doc, "controlErrorFreq", controlErrorFreq);
    jsonfields::TakeReal(doc, "controlErrorValue", controlErrorValue);
    jsonfields::TakeText(doc, "dataPacketError", dataPacketError);
    jsonfields::TakeInt(doc, "numbytesInPacket", numbytesInPacket);
    jsonfields::TakeInt(doc, "premambleCount", premambleCount);
}
