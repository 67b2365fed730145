/*
 * Tests MsgInfo's JSON form: the exact layout of a new event's document, a round trip of an event
 * with every serialised field set, how numbers of each width are written, which read values are
 * taken, and a table of malformed or mistyped documents read into a preset event. Each section
 * (common, device, eventG, packet, timing, timings, timingsample) is its own document stored as an
 * escaped string inside the outer object, so reading goes through two parses. FromJson is called
 * on an existing object and only overwrites the members it accepts. Preset and
 * ExpectSameSerialisedFields rely on that: a skipped member shows as the preset value that
 * survived.
 */
#include "MsgInfo.h"
#include "SystemText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace {

// The document of a new event, byte for byte: eleven keys in byte order, each
// section a styled document stored as a JSON string.
const char* const kNewEventDocument = R"({
   "common" : "{\n   \"Summary\" : \"\",\n   \"eventNumber\" : 0,\n   \"logData\" : \"\",\n   \"typeString\" : \"\"\n}\n",
   "device" : "{\n   \"bootLoaderVersion\" : \"\",\n   \"deviceType\" : \"\",\n   \"firewareVersion\" : \"\",\n   \"firmwareBuildDate\" : \"\",\n   \"hardwareVersion\" : \"\",\n   \"serialNumber\" : \"\",\n   \"softwareVersion\" : \"\"\n}\n",
   "direction" : 0,
   "eventG" : "{\n   \"FirstEventNumber\" : 0,\n   \"eventCount\" : 0,\n   \"failureCount\" : 0,\n   \"lastEventNumber\" : 0,\n   \"phase\" : \"\",\n   \"warningCount\" : 0\n}\n",
   "id" : 0,
   "packet" : "{\n   \"PacketData\" : \"\",\n   \"Status\" : \"\",\n   \"controlErrorFreq\" : 0,\n   \"controlErrorValue\" : 0.0,\n   \"dataPacketError\" : \"\",\n   \"numbytesInPacket\" : 0,\n   \"premambleCount\" : 0\n}\n",
   "str" : "",
   "timing" : "{\n   \"bitTimesUs\" : 0,\n   \"carrierCurrentHz\" : 0,\n   \"duration\" : \"\",\n   \"endTime\" : 0,\n   \"endTimeStamp\" : \"\",\n   \"startTime\" : 0,\n   \"startTimeStamp\" : \"\"\n}\n",
   "timings" : "{\n   \"duration\" : \"\",\n   \"endTime\" : 0,\n   \"endTimeStamp\" : \"\",\n   \"startTime\" : 0,\n   \"startTimeStamp\" : \"\"\n}\n",
   "timingsample" : "{\n   \"time\" : \"\"\n}\n",
   "type" : 0
}
)";

TEST(MsgInfoJson, NewEventDocumentHasTheFormatsLayout)
{
    // The comparison is byte for byte, so any change in key order, indentation, number form or the
    // trailing newline fails here. kNewEventDocument has to change together with the writer.
    EXPECT_EQ(kNewEventDocument, MsgInfo().ToJson());
}

// An event with every serialised field set to a distinct value that fits
// 32 bits; texts carry the GBK em dash, high bytes, quotes, control
// characters and an embedded zero byte.
MsgInfo FilledEvent()
{
    // Every value differs from the default and from the others, so a reader or writer that swaps
    // two fields shows as a mismatch. timings.endTime is 2147483647, the largest value that fits
    // 32 bits.
    MsgInfo e;
    e.id = 12;
    e.type = 259;
    e.str = QString::fromUtf8("Data Stream \xE2\x80\x94 \"quoted\"");
    e.common.eventNumber = -3;
    e.common.logData = "Data Stream \xA1\xAA Auxiliary";
    // The first literal is given an explicit length of 11 (4 for "raw ", 3 high or control bytes,
    // tab, newline, backslash, quote). The zero byte is appended separately because a literal
    // would end at it. This checks that escaping and the string length survive the round trip.
    e.common.Summary = std::string("raw \x80\xFF\x01\t\n\\\"", 11) + std::string(1, '\0') + "end";
    e.common.typeString = "ControlError ";
    e.device.bootLoaderVersion = "BL1";
    e.device.deviceType = "WPC1.2.4";
    e.device.firmwareBuildDate = "2024.08.04";
    e.device.firewareVersion = "FW2";
    e.device.hardwareVersion = "HW3";
    e.device.serialNumber = "01 02 03 04 05 06 07 08 09 ";
    e.device.softwareVersion = "SW4";
    e.eventG.eventCount = 5;
    e.eventG.failureCount = 6;
    e.eventG.FirstEventNumber = 7;
    e.eventG.lastEventNumber = 8;
    e.eventG.phase = "Power Transfer";
    e.eventG.warningCount = 9;
    e.packet.dataPacketError = "dpe";
    e.packet.numbytesInPacket = 3;
    e.packet.PacketData = "04 80 84 ";
    e.packet.Status = "NoError";
    e.packet.premambleCount = 11;
    e.packet.controlErrorValue = -12.5f;
    e.packet.controlErrorFreq = 127500;
    e.timings.duration = "a";
    e.timings.endTime = 2147483647;
    e.timings.endTimeStamp = "b";
    e.timings.startTime = 1;
    e.timings.startTimeStamp = "c";
    e.timing.bitTimesUs = 4500;
    e.timing.carrierCurrentHz = 140000;
    e.timing.duration = "00:00:00.004500";
    e.timing.endTime = 1004500;
    e.timing.endTimeStamp = "00:00:01.004500";
    e.timing.startTime = 1000000;
    e.timing.startTimeStamp = "00:00:01.000000";
    e.timingsample.time = "2024-05-06 07:08:09";
    return e;
}

// Compares id, type, str and every section field, but not m_direction, m_trigger, m_queue_tick or
// device.reserved1; callers check those separately. controlErrorValue uses exact float equality,
// which holds only because the writer prints enough digits to get back the same float.
void ExpectSameSerialisedFields(const MsgInfo& a, const MsgInfo& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.str, b.str);
    EXPECT_EQ(a.common.eventNumber, b.common.eventNumber);
    EXPECT_EQ(a.common.logData, b.common.logData);
    EXPECT_EQ(a.common.Summary, b.common.Summary);
    EXPECT_EQ(a.common.typeString, b.common.typeString);
    EXPECT_EQ(a.device.bootLoaderVersion, b.device.bootLoaderVersion);
    EXPECT_EQ(a.device.deviceType, b.device.deviceType);
    EXPECT_EQ(a.device.firmwareBuildDate, b.device.firmwareBuildDate);
    EXPECT_EQ(a.device.firewareVersion, b.device.firewareVersion);
    EXPECT_EQ(a.device.hardwareVersion, b.device.hardwareVersion);
    EXPECT_EQ(a.device.serialNumber, b.device.serialNumber);
    EXPECT_EQ(a.device.softwareVersion, b.device.softwareVersion);
    EXPECT_EQ(a.eventG.eventCount, b.eventG.eventCount);
    EXPECT_EQ(a.eventG.failureCount, b.eventG.failureCount);
    EXPECT_EQ(a.eventG.FirstEventNumber, b.eventG.FirstEventNumber);
    EXPECT_EQ(a.eventG.lastEventNumber, b.eventG.lastEventNumber);
    EXPECT_EQ(a.eventG.phase, b.eventG.phase);
    EXPECT_EQ(a.eventG.warningCount, b.eventG.warningCount);
    EXPECT_EQ(a.packet.dataPacketError, b.packet.dataPacketError);
    EXPECT_EQ(a.packet.numbytesInPacket, b.packet.numbytesInPacket);
    EXPECT_EQ(a.packet.PacketData, b.packet.PacketData);
    EXPECT_EQ(a.packet.Status, b.packet.Status);
    EXPECT_EQ(a.packet.premambleCount, b.packet.premambleCount);
    EXPECT_EQ(a.packet.controlErrorValue, b.packet.controlErrorValue);
    EXPECT_EQ(a.packet.controlErrorFreq, b.packet.controlErrorFreq);
    EXPECT_EQ(a.timings.duration, b.timings.duration);
    EXPECT_EQ(a.timings.endTime, b.timings.endTime);
    EXPECT_EQ(a.timings.endTimeStamp, b.timings.endTimeStamp);
    EXPECT_EQ(a.timings.startTime, b.timings.startTime);
    EXPECT_EQ(a.timings.startTimeStamp, b.timings.startTimeStamp);
    EXPECT_EQ(a.timing.bitTimesUs, b.timing.bitTimesUs);
    EXPECT_EQ(a.timing.carrierCurrentHz, b.timing.carrierCurrentHz);
    EXPECT_EQ(a.timing.duration, b.timing.duration);
    EXPECT_EQ(a.timing.endTime, b.timing.endTime);
    EXPECT_EQ(a.timing.endTimeStamp, b.timing.endTimeStamp);
    EXPECT_EQ(a.timing.startTime, b.timing.startTime);
    EXPECT_EQ(a.timing.startTimeStamp, b.timing.startTimeStamp);
    EXPECT_EQ(a.timingsample.time, b.timingsample.time);
}

TEST(MsgInfoJson, RoundTripKeepsEverySerialisedFieldAndRawBytes)
{
    MsgInfo original = FilledEvent();
    // These members are not written into the document. After reading, the test expects them back
    // at their defaults, except m_direction, which goes out under the "direction" key.
    original.m_trigger = std::make_shared<TriggerData>();
    original.m_queue_tick = 1234;
    original.m_direction = 2;
    original.device.reserved1 = "not written";

    const std::string text = original.ToJson();
    // Bytes of the 8-bit texts from 0x80 up are written as the characters of
    // their values in UTF-8 (not as \u escapes); "str" is UTF-8 already.
    EXPECT_NE(std::string::npos, text.find("Data Stream \xC2\xA1\xC2\xAA Auxiliary"));
    // str is a QString and is written as UTF-8, so the bytes given to fromUtf8 in FilledEvent
    // appear unchanged in the text.
    EXPECT_NE(std::string::npos, text.find("Data Stream \xE2\x80\x94"));

    // A default-constructed target, so any member the reader skipped shows as its default rather
    // than the original value.
    MsgInfo back;
    back.FromJson(text);
    ExpectSameSerialisedFields(original, back);
    EXPECT_FALSE(back.m_trigger);
    EXPECT_EQ(0, back.m_queue_tick);
    EXPECT_EQ(2u, back.m_direction);
    EXPECT_EQ("", back.device.reserved1);
    // Writing the read event again gives the same bytes.
    EXPECT_EQ(text, back.ToJson());
}

TEST(MsgInfoJson, NumbersAreWrittenInTheFormatsWidths)
{
    // 64-bit fields are whole 64-bit integers; a negative time is written
    // as it stands but read as absent.
    struct Case {
        // readBack differs from value only where reading rejects what was written. For example, -1
        // is written as "-1" but reads back as 0 on a default PacketTiming.
        int64_t value;
        const char* written;
        int64_t readBack;
    };
    // 3000000000 is past INT32_MAX, and (1 << 32) + 5 = 4294967301 shows that the high word is
    // kept, not just the low 32 bits.
    for (const Case c : {Case{3000000000LL, "\"startTime\" : 3000000000,", 3000000000LL},
                         Case{(int64_t(1) << 32) + 5, "\"startTime\" : 4294967301,", (int64_t(1) << 32) + 5},
                         Case{-1, "\"startTime\" : -1,", 0}}) {
        PacketTiming t;
        t.startTime = c.value;
        const std::string text = t.ToJson();
        EXPECT_NE(std::string::npos, text.find(c.written)) << text;
        PacketTiming back;
        back.FromJson(text);
        EXPECT_EQ(c.readBack, back.startTime);
    }

    // Any whole time from 0 up to 2^62 us is taken. Below 0 (older files'
    // low 32 bits of times past 2^31 us among them) or from 2^62 on (no
    // capture holds such a time), or with a fraction or an exponent, the
    // member is skipped.
    struct ReadCase {
        const char* number;
        int64_t readBack;
    };
    for (const ReadCase c : {ReadCase{"0", 0},
                             ReadCase{"-1", 7},
                             ReadCase{"-1294967296", 7},
                             ReadCase{"4611686018427387903", (int64_t(1) << 62) - 1},
                             ReadCase{"-4611686018427387903", 7},
                             ReadCase{"4611686018427387904", 7},
                             ReadCase{"-4611686018427387904", 7},
                             ReadCase{"9223372036854775807", 7},
                             ReadCase{"-9223372036854775808", 7},
                             ReadCase{"9223372036854775808", 7},
                             ReadCase{"18446744073709551615", 7},
                             ReadCase{"3e9", 7},
                             ReadCase{"3000000000.0", 7}}) {
        PacketTiming back;
        // The preset is 7 rather than 0, so a skipped member can be told from a read "0". The
        // limits work out as follows: 4611686018427387903 (2^62 - 1) is taken and
        // 4611686018427387904 (2^62) is skipped. -1294967296 is 3000000000 - 2^32, the low 32 bits
        // of 3e9 taken as signed, and it is skipped like any negative value.
        back.startTime = 7;
        back.FromJson(std::string("{\"startTime\" : ") + c.number + "}");
        EXPECT_EQ(c.readBack, back.startTime) << c.number;
    }

    MsgInfo e;
    // 0xFFFFFFFF is written in its signed 32-bit form "-1" and must still read back as 0xFFFFFFFF,
    // so the reader maps the negative text back into the unsigned range.
    e.type = 0xFFFFFFFFu;
    const std::string text = e.ToJson();
    EXPECT_NE(std::string::npos, text.find("\"type\" : -1\n"));
    MsgInfo back;
    back.FromJson(text);
    EXPECT_EQ(0xFFFFFFFFu, back.type);
}

TEST(MsgInfoJson, ControlErrorValueAlwaysCarriesAFractionPart)
{
    struct Case {
        float value;
        const char* written;
    };
    // 0.1f has no exact binary form and is written as its double value to 16 digits. Whole values
    // get ".0" so that the reader sees a real; a bare "0" is skipped, as the
    // ControlErrorValueWithoutFractionSkipped case shows.
    for (const Case c : {Case{0.1f, "\"controlErrorValue\" : 0.1000000014901161,"},
                         Case{0.0f, "\"controlErrorValue\" : 0.0,"},
                         Case{12.5f, "\"controlErrorValue\" : 12.5,"},
                         Case{-100.0f, "\"controlErrorValue\" : -100.0,"}}) {
        PacketInfo p;
        p.controlErrorValue = c.value;
        const std::string text = p.ToJson();
        EXPECT_NE(std::string::npos, text.find(c.written)) << text;
        PacketInfo back;
        back.FromJson(text);
        EXPECT_EQ(c.value, back.controlErrorValue);
    }
}

// "direction": written as the event's side; read only as a whole number
// 0..2, anything else (or nothing) is 0.
TEST(MsgInfoJson, DirectionIsWrittenAndReadOnlyAsZeroToTwo)
{
    for (const uint32_t d : {0u, 1u, 2u}) {
        MsgInfo e;
        e.m_direction = d;
        const std::string text = e.ToJson();
        // "direction" sits between "device" and "eventG" in byte order, so it is matched with a
        // newline before it and a comma after it.
        EXPECT_NE(std::string::npos, text.find("\n   \"direction\" : " + std::to_string(d) + ",\n")) << text;
        MsgInfo back;
        back.FromJson(text);
        EXPECT_EQ(d, back.m_direction);
    }
    struct Case {
        const char* document;
        uint32_t direction;
    };
    // 4294967297 is 2^32 + 1, whose low 32 bits would be 1. It reads as 0, so the reader doesn't
    // truncate. "1.0" is refused even though it is whole, so the JSON number kind counts, not just
    // the value. "type" : 5 reading in every case shows that a refused direction doesn't stop the
    // rest of the document.
    for (const Case c : {Case{R"({"direction" : 0, "type" : 5})", 0}, Case{R"({"direction" : 1, "type" : 5})", 1},
                         Case{R"({"direction" : 2, "type" : 5})", 2}, Case{R"({"type" : 5})", 0},
                         Case{R"({"direction" : 3, "type" : 5})", 0}, Case{R"({"direction" : -1, "type" : 5})", 0},
                         Case{R"({"direction" : "1", "type" : 5})", 0}, Case{R"({"direction" : 1.5, "type" : 5})", 0},
                         Case{R"({"direction" : 1.0, "type" : 5})", 0}, Case{R"({"direction" : null, "type" : 5})", 0},
                         Case{R"({"direction" : 4294967297, "type" : 5})", 0}}) {
        MsgInfo e;
        e.FromJson(c.document);
        EXPECT_EQ(c.direction, e.m_direction) << c.document;
        EXPECT_EQ(5u, e.type) << c.document;
    }
}

std::string Nested(int depth)
{
    // For example, Nested(2) is "[[]]". At depth 1001 the cases expect the whole document to be
    // ignored, and inside a section only that section.
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// A section document as a JSON string value (escaped quotes).
std::string Quoted(const std::string& doc)
{
    // Escapes only quote and backslash, which covers the single-line documents passed in here; a
    // newline or control character would go through unescaped.
    std::string out = "\"";
    for (char ch : doc) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out + "\"";
}

// check receives the event after FromJson. name doubles as the gtest parameter name through the
// lambda at the end of the instantiation, so it must be unique and consist of letters, digits or
// underscores only.
struct ReadCase {
    const char* name;
    std::string document;
    std::function<void(const MsgInfo&)> check;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}


// Every case reads into an event that already holds known values, so a
// skipped member shows as the value it had.
MsgInfo Preset()
{
    // Each value differs from MsgInfo's default, so a member the document failed to set is
    // recognisable, for example id 9 against 0 and controlErrorValue 2.5 against 0.
    MsgInfo e;
    e.id = 9;
    e.type = 8;
    e.str = QStringLiteral("before");
    e.common.logData = "log";
    e.common.eventNumber = 4;
    e.packet.controlErrorValue = 2.5f;
    e.packet.controlErrorFreq = 77;
    return e;
}

void ExpectPresetKept(const MsgInfo& e)
{
    // A fresh Preset is compared field by field, so a case passes only if the document changed no
    // serialised field at all.
    const MsgInfo p = Preset();
    ExpectSameSerialisedFields(p, e);
}

class MsgInfoReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MsgInfoReadTest, TakesOnlyMembersOfTheirExactType)
{
    // Reading into the preset object rather than a new one is what makes a skipped member visible.
    MsgInfo e = Preset();
    e.FromJson(GetParam().document);
    GetParam().check(e);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsgInfoReadTest,
    ::testing::Values(
        ReadCase{"OnlyType", R"({"type" : 3})",
                 [](const MsgInfo& e) {
                     EXPECT_EQ(3u, e.type);
                     // Only the key present is overwritten; id and the common section keep their
                     // preset values.
                     EXPECT_EQ(9, e.id);
                     EXPECT_EQ("log", e.common.logData);
                 }},
        ReadCase{"IdAsRealSkipped", R"({"id" : 5.0, "type" : 1})",
                 [](const MsgInfo& e) {
                     // 5.0 is a real and id takes only integers, so 9 stays. type 1 in the same
                     // document is still taken, so one bad member doesn't abort the rest.
                     EXPECT_EQ(9, e.id);
                     EXPECT_EQ(1u, e.type);
                 }},
        ReadCase{"IdAsStringSkipped", R"({"id" : "5"})", ExpectPresetKept},
        ReadCase{"IdWithExponentSkipped", R"({"id" : 5e0})", ExpectPresetKept},
        ReadCase{"IdBeyond32BitsSkipped", R"({"id" : 3000000000})", ExpectPresetKept},
        ReadCase{"IdNullSkipped", R"({"id" : null})", ExpectPresetKept},
        ReadCase{"IdAtInt32Min", R"({"id" : -2147483648})",
                 [](const MsgInfo& e) { EXPECT_EQ(INT32_MIN, e.id); }},
        ReadCase{"ControlErrorValueWithoutFractionSkipped",
                 std::string(R"({"packet" : )") +
                     Quoted(R"({"controlErrorValue" : 0, "controlErrorFreq" : 5})") + "}",
                 [](const MsgInfo& e) {
                     // A bare 0 has no fraction and is skipped, so 2.5 stays, while
                     // controlErrorFreq 5 in the same section is taken. Unlike the time fields, an
                     // exponent form such as 1e1 is accepted here and gives 10.
                     EXPECT_EQ(2.5f, e.packet.controlErrorValue);
                     EXPECT_EQ(5, e.packet.controlErrorFreq);
                 }},
        ReadCase{"ControlErrorValueWithExponentTaken",
                 std::string(R"({"packet" : )") + Quoted(R"({"controlErrorValue" : 1e1})") + "}",
                 [](const MsgInfo& e) { EXPECT_EQ(10.0f, e.packet.controlErrorValue); }},
        ReadCase{"ControlErrorValueHugeBecomesInfinity",
                 std::string(R"({"packet" : )") + Quoted(R"({"controlErrorValue" : 1e300})") + "}",
                 [](const MsgInfo& e) { EXPECT_TRUE(std::isinf(e.packet.controlErrorValue)); }},
        ReadCase{"CommonAsObjectSkipped", R"({"common" : {"logData" : "x"}, "type" : 2})",
                 [](const MsgInfo& e) {
                     // A section given as an object rather than a string is skipped as a whole,
                     // while the outer type is still read.
                     EXPECT_EQ("log", e.common.logData);
                     EXPECT_EQ(2u, e.type);
                 }},
        ReadCase{"CommonStringNotJsonLeavesCommon", R"({"common" : "not json", "type" : 2})",
                 [](const MsgInfo& e) {
                     // When the section string doesn't parse, every common field stays untouched,
                     // eventNumber included.
                     EXPECT_EQ("log", e.common.logData);
                     EXPECT_EQ(4, e.common.eventNumber);
                     EXPECT_EQ(2u, e.type);
                 }},
        ReadCase{"SectionMemberOfWrongTypeSkipped",
                 std::string(R"({"common" : )") +
                     Quoted(R"({"logData" : 5, "eventNumber" : 6, "Summary" : "s"})") + "}",
                 [](const MsgInfo& e) {
                     // Within a section, each member is checked on its own: logData given as 5 is
                     // skipped, while eventNumber and Summary are taken.
                     EXPECT_EQ("log", e.common.logData);
                     EXPECT_EQ(6, e.common.eventNumber);
                     EXPECT_EQ("s", e.common.Summary);
                 }},
        ReadCase{"Array", "[1, 2, 3]", ExpectPresetKept},
        ReadCase{"Number", "42", ExpectPresetKept},
        ReadCase{"NotJson", "{\"type\" : 3", ExpectPresetKept},
        ReadCase{"Empty", "", ExpectPresetKept},
        ReadCase{"Nested1001", Nested(1001), ExpectPresetKept},
        ReadCase{"Nested1001InASection",
                 std::string(R"({"common" : ")") + Nested(1001) + R"(", "type" : 6})",
                 [](const MsgInfo& e) {
                     // Only the common section's inner parse fails; the outer document still
                     // yields type 6.
                     EXPECT_EQ("log", e.common.logData);
                     EXPECT_EQ(6u, e.type);
                 }},
        ReadCase{"UnknownKeysIgnored", R"({"future" : {"a" : 1}, "type" : 7})",
                 [](const MsgInfo& e) { EXPECT_EQ(7u, e.type); }},
        ReadCase{"StrEmDashBytesBecomeEmDash", "{\"str\" : \"a \xA1\xAA b\"}",
                 [](const MsgInfo& e) {
                     // Unlike the 8-bit section texts, which keep raw bytes, str turns these two
                     // bytes into one character.
                     EXPECT_EQ(QString::fromUtf8("a \xE2\x80\x94 b"), e.str);
                 }},
        ReadCase{"StrIsDataNotAFormat", R"({"str" : "%s%n%x <b>bold</b>"})",
                 [](const MsgInfo& e) { EXPECT_EQ(QStringLiteral("%s%n%x <b>bold</b>"), e.str); }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
