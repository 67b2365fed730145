/*
 * Builds the timing section of a burst from its start, end and carrier frequency, and writes and
 * reads it as JSON. FromBurst derives the length and all three texts from the same two times, so
 * on creation they agree. FromJson takes each field on its own, so texts read from a file are not
 * checked against the numbers.
 */
#include "PacketTiming.h"

#include "FormatMicroseconds.h"
#include "JsonFields.h"

PacketTiming PacketTiming::FromBurst(int64_t startUs, int64_t endUs, int64_t carrierHz)
{
    PacketTiming t;
    // Example: start 1000 and end 3500 give 2500. Nothing checks the order, so a reversed pair
    // gives a negative length and a negative duration text.
    t.bitTimesUs = endUs - startUs;
    t.carrierCurrentHz = carrierHz;
    t.duration = FormatMicroseconds(t.bitTimesUs);
    t.endTime = endUs;
    t.endTimeStamp = FormatMicroseconds(endUs);
    t.startTime = startUs;
    t.startTimeStamp = FormatMicroseconds(startUs);
    return t;
}

std::string PacketTiming::ToJson() const
{
    Json::Value doc(Json::objectValue);
    jsonfields::PutInt64(doc, "bitTimesUs", bitTimesUs);
    jsonfields::PutInt64(doc, "carrierCurrentHz", carrierCurrentHz);
    jsonfields::PutText(doc, "duration", duration);
    jsonfields::PutInt64(doc, "endTime", endTime);
    jsonfields::PutText(doc, "endTimeStamp", endTimeStamp);
    jsonfields::PutInt64(doc, "startTime", startTime);
    jsonfields::PutText(doc, "startTimeStamp", startTimeStamp);
    return jsonfields::Styled(doc);
}

void PacketTiming::FromJson(const std::string& text)
{
    Json::Value doc;
    if (!jsonfields::ParseObject(text, doc)) {
        return;
    }
    jsonfields::TakeInt(doc, "bitTimesUs", bitTimesUs);
    // Only the two times go through TakeTime. The length and the frequency take any integer that
    // is present.
    jsonfields::TakeInt(doc, "carrierCurrentHz", carrierCurrentHz);
    jsonfields::TakeText(doc, "duration", duration);
    jsonfields::TakeTime(doc, "endTime", endTime);
    jsonfields::TakeText(doc, "endTimeStamp", endTimeStamp);
    jsonfields::TakeTime(doc, "startTime", startTime);
    jsonfields::TakeText(doc, "startTimeStamp", startTimeStamp);
}
