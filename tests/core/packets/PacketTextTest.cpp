/*
 * Pins the exact name and summary text of each packet class in both directions. It dispatches one
 * record per case through CInterface and compares what the callback saw. Further tests build
 * packet classes directly from PacketBytes to check side effects and fields: the Configuration
 * constructor writing the learnt polarity to the AppParams singleton and the process log, the
 * power fields set by summaries, zero reads for short decodes, and deep copies of stored packets.
 * AppParams is process-wide, so a polarity one test writes is visible to the tests after it.
 */
#include "AllPackets.h"
#include "AppParams.h"
#include "CInterface.h"
#include "PacketTestSupport.h"
#include "RecordingCallback.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;
using packettest::MakeRecord;
using packettest::RecordingCallback;

namespace {

const int kFsk = 1;
const int kAsk = 2;

// A constant time, so the ReceivedPower summaries that end with the clock compare as fixed
// strings.
std::string FixedClock() {
    return "12:34:56.789";
}

// Reads the polarity the Configuration constructor stores in the AppParams singleton.
int LearntPolarity() {
    return AppParams::Instance()->m_detected_polarity;
}

// Dispatches one valid record (maximum power 5 W, fixed clock) and returns
// what the callback saw.
packettest::Call Dispatch(int kind, const std::string& bytes) {
    // A new dispatcher each time, so the maximum power is the 5 W default and no stored packet
    // carries over.
    CInterface dispatcher(FixedClock);
    RecordingCallback callback;
    dispatcher.SetCallback(&callback);
    dispatcher.Submit(MakeRecord(kind, bytes));
    EXPECT_EQ(callback.calls.size(), 1u);
    // Returns an empty Call when nothing was recorded, so a failed count check above does not turn
    // into an out-of-range read.
    return callback.calls.empty() ? packettest::Call{} : callback.calls[0];
}

struct Text {
    int kind;
    const char* bytes;
    std::string name;
    std::string summary;
};

// The two bytes that SystemTextToQString maps to U+2014. Summaries embed them raw, so the expected
// texts here stay in the system encoding.
const std::string kEm = "\xA1\xAA";

// Expected name and summary per packet. Some entries trace the arithmetic: signal strength "01 80"
// gives 128/256·100 = 50 and "01 FF" gives 99.6094, and control error 0xFB reads as a signed byte,
// -5.0%. Received power 0x40 is 50% of 5 W, which is 2.5W, and 0xFF gives the no-battery text. One
// entry holds a zero byte, so its expected string is built with the s suffix to keep its full
// length.
const Text kTexts[] = {
    // Receiver packets.
    {kAsk, "01 80 81", "SignalStrength ", "50"},
    {kAsk, "01 FF 00", "SignalStrength ", "99.6094"},
    {kAsk, "02 06 00", "EndPowerTransfer ", "Batter Failure"},
    {kAsk, "02 0E 00", "EndPowerTransfer ", "NFC Tag Protection for further information"},
    {kAsk, "02 0F 00", "EndPowerTransfer ", "Reserved"},
    {kAsk, "03 80 00", "ControlError ", "-128.0%"},
    {kAsk, "03 00 00", "ControlError ", "0.0%"},
    {kAsk, "03 FB 00", "ControlError ", "-5.0%"},
    {kAsk, "19 14 00", "ExControlError ", "20.0%"},
    {kAsk, "04 40 00", "ReceivedPower ", "50% 2.5W"},
    {kAsk, "04 80 84", "ReceivedPower ", "100% 5W"},
    {kAsk, "04 FF 00", "ReceivedPower ",
     "the load does not contain a battery, or the Power Receiver is not able to obtain charge level data"},
    {kAsk, "05 FF 00", "ChargeStatus ", "255"},
    {kAsk, "06 05 00", "PowerControlHoldOff ", "PowerControlHoldOff 5 ms"},
    {kAsk, "07 00 00", "Power Transmitter Data Not Available", ""},
    {kAsk, "07 30 00", "Request Tx ID", ""},
    {kAsk, "07 31 00", "Request Tx Capability", ""},
    {kAsk, "07 32 00", "Reserved", ""},
    {kAsk, "09 00 00", "Renegotiate ", "Renegotiate"},
    {kAsk, "15 00 00", "DataStreamResponse ",
     "nak--indicates that the last received Power Transmitter data packet has been rejected"},
    {kAsk, "15 55 00", "DataStreamResponse ",
     "nd--" + kEm + "indicates that the last received Power Transmitter data packet was not expected"},
    {kAsk, "15 12 00", "DataStreamResponse ", ""},
    {kAsk, "18 0E 00", "CloakRequest ", "Cloak: PTx initiated"},
    {kAsk, "18 07 00", "CloakRequest ", "Reserved"},
    {kAsk, "20 00 03 00", "Specific Request ", "End Negotiation: count=3"},
    {kAsk, "20 01 0F 00", "Specific Request ", "Guaranteed Power 7.5 W"},
    {kAsk, "20 02 0A 00", "Specific Request ", "Received Power Packet Type 0x0a"},
    {kAsk, "20 03 05 00", "Specific Request ", "FSK Parameters with Polarity:1 depth:1"},
    {kAsk, "20 04 0F 00", "Specific Request ", "Maximum Power 7"},
    {kAsk, "20 F0 05 00", "Specific Request ", "Frequency Selection 360KHz"},
    {kAsk, "20 F0 02 00", "Specific Request ", "Frequency Selection Reserved"},
    {kAsk, "20 F3 0C 00", "Specific Request ", "Power level 1200 mW"},
    {kAsk, "20 F6 01 00", "Specific Request ", "Power Control Profile: Low-K power profile"},
    {kAsk, "20 F7 07 00", "Specific Request ", "Cloak Ping Delay - High Byte 3"},
    {kAsk, "20 F8 1F 00", "Specific Request ", "Cloak Detect Ping Delay: 1500 ms"},
    {kAsk, "20 F9 00 00", "Specific Request ", "Reserved"},
    {kAsk, "22 00 2A 00", "FOD Status Packet", "Test0; Q = 42"},
    {kAsk, "28 00 09 00", "GetRequest ", "PTx Error Status"},
    {kAsk, "28 00 01 00", "GetRequest ", "Reserved"},
    {kAsk, "29 01 0A 00", "EnableDataStreams ", "Streams Bitmask 01 0A "},
    {kAsk, "31 02 40 00 00", "ReceivedPower ", "Mode 2 (LoadConnectedCal_ResponseExpected); 50% 2.5W 12:34:56.789"},
    {kAsk, "31 03 80 00 00", "ReceivedPower ", "100% 5W 12:34:56.789"},
    {kAsk, "38 00 20 80 00", "SDSR ", "StreamNumber: 2 ERR_BUSY"},
    {kAsk, "48 00 00 00 00 00", "SADC ", " Reset All Stream"},
    {kAsk, "48 60 10 AB CD 00", "SADC ", " Close and Complete Stream 1 crc-16 ABCD"},
    {kAsk, "48 80 20 01 00 00", "SADC ", " Open Stream 2 Transfer size in bytes 256"},
    {kAsk, "48 A0 10 00 00 00", "SADC ", ""},
    {kAsk, "51 0A 00 00 11 00 4A", "Configuration ",
     "Rx Configuration : 5W, Prop = False, Count = 0, Wsize = 8ms, Woff = 4ms, Neg = False, "
     "FSK = 46.75ns + / -16.5ns"},
    {kAsk, "51 0B 00 85 FF C0 00", "Configuration ",
     "Rx Configuration : 5W, Prop = True, Count = 5, Wsize = 124ms, Woff = 28ms, Neg = True, "
     "FSK = -78ns + / -16.5ns"},
    {kAsk, "54 01 02 03 04 05 00", "Wireless Power ID ", "Wireless Power ID Most 01 02 03 "},
    {kAsk, "55 0A 0B 0C 04 05 00", "Wireless Power ID ", "Wireless Power ID Last 0A 0B 0C "},
    {kAsk, "58 20 01 F4 03 E8 00", "Report ", "select:1 Power Loss Accounting 500mW PRECT: 1000mW"},
    {kAsk, "58 02 FF 12 E0 00 00", "Report ", "select:0 PRx Identification 3F 12 07 "},
    {kAsk, "58 01 FF 12 E0 00 00", "Report ", "select:0 Reserved"},
    {kAsk, "58 40 00 00 00 00 00", "Report ", "Reserved"},
    {kAsk, "71 12 00 2A 85 01 02 03 CC", "Identification ", "Identification: 1.2, 0x002a, 0x05010203, Ext 1"},
    {kAsk, "78 00 00 0A 00 14 00 1E 00", "PLAP ", "FM: 10DC: 20TX: 30"},
    {kAsk, "81 FE A6 7C 44 0A B1 22 99 00", "ExtendedIdentification ",
     "MPP Extended Identification: Mfg Rsvd: 05 3C 99 VRECT: 07 44 Alpha0 Rx: 0aAlpha1 Rx: b1Alpha-Kth Rx: 22"},
    // Raw bytes: zero bytes and line ends stay, by length.
    {kAsk, "81 41 00 0D 0A 25 73 25 6E 00", "ExtendedIdentification ", "Count A\0\r\n%s%n"s},
    {kAsk, "84 00 00 00 5F 00 2D 00 77 00", "Extended Power Receiver Capabilities ",
     "MPP Extended Identification: Minimum Charging Power Level: 05Concurrent Data Streams: 05"
     "Data Stream Buffer Size: 05Mfg Rsvd: 77"},
    // Transmitter packets.
    {kFsk, "00 55", "Power Transmitter Data Not Available", "FSK "},
    {kFsk, "01 01", "Error Status ", "FSK Error Status : Unable to compute k-est"},
    {kFsk, "01 03", "Error Status ", "FSK Reseved"},
    {kFsk, "1E 02", "Cloak Request  ", "Cloak: Thermally constrained"},
    {kFsk, "1E 0F", "Cloak Request  ", "Reserved"},
    {kFsk, "1E 31", "Regulation Control Status ", "Reached maximum allocated power"},
    {kFsk, "1E 35", "Regulation Control Status ", "Reserved"},
    {kFsk, "1E 21", "Reserved ", "Reserved "},
    {kFsk, "1F 64", "Charge Status ", "Battery charge level:100"},
    {kFsk, "1F 65", "Charge Status ", "Reserved"},
    {kFsk, "1F FE", "Charge Status ", "Battery level is temporarily not available"},
    {kFsk, "1F FF", "Charge Status ", " Device does not have a battery"},
    {kFsk, "25 00 00", "Auxiliary Data Control ",
     "end" + kEm + "close the outgoing data transport stream to the Power Receiver;"},
    {kFsk, "25 42 00", "Auxiliary Data Control ",
     "auth" + kEm + "open an authentication data transport stream to the Power Receiver;data len 2"},
    {kFsk, "25 05", "Auxiliary Data Control ", "rst" + kEm + "reset all incoming and outgoing data transport streams;"},
    {kFsk, "25 01 01", "Auxiliary Data Control ",
     "prop" + kEm + "open a proprietary data transport stream to the Power Receiver;data len 8"},
    {kFsk, "2E 00 03", "GetRequest ", "PRx Charge Status (Refer to Qi Communications Protocol - CHS)"},
    {kFsk, "2E 00 05", "GetRequest ", "Reserved"},
    {kFsk, "2F 03 00", " Enabled Data Streams ", "Streams Bitmask 03 00 "},
    {kFsk, "30 13 00 2A", "Power Transmitter Identification", "v1.3, Mfr=0x002a"},
    {kFsk, "31 0A 0F 02", "Power Transmitter Capability",
     "FSK Guaranteed 5 W, Potential 7.5 W, WPID 1, Not Res Sens 0"},
    {kFsk, "3F 00 01 2C", "Inverter Voltage ", "600mV"},
    {kFsk, "3F 01 03 00", "Simultaneous Data Stream Response ", "Stream Number03 ACK"},
    {kFsk, "3F 02 01 00", "Estimated K - KEST ", "The value of the estimated K by the Power Transmitter 256"},
    {kFsk, "3F 03 00 00", "Reserved ", "Reserved "},
    {kFsk, "4F 60 10 AB CD", "SADC ", " Close and Complete Stream 1 crc-16 ABCD"},
    {kFsk, "5F 12 34", " Power Loss Accounting Parameters ", "Constant used in Power Loss Accounting formula: 12 34 "},
    {kFsk, "8F 05 00 00 00 3F AB F9 CD EF", "Extended Power Transmitter Identification ",
     "Device Identifier: 3F AB 1F Mfg Reserved: 01 CD EF "},
    {kFsk, "8F 1A 01 F4 03 E8 09 2B", "Extended Power Transmitter Extended Capabilities ",
     "Potential Load Power: 500mWNegotiable Load Power: 1000mWPower Limit Reason:Reseved"
     "Buffer SIze: 5Concurrent Data Streams:3"},
    {kFsk, "8F 1A 00 00 00 00 07 00", "Extended Power Transmitter Extended Capabilities ",
     "Potential Load Power: 0mWNegotiable Load Power: 0mWPower Limit Reason:Maximum Available Power"
     "Buffer SIze: 0Concurrent Data Streams:0"},
    {kFsk, "8F 2A", "Reserved ", "Reserved "},
};

// Every table row must yield its name and summary, and the packet text must equal the two joined
// with nothing between them.
TEST(PacketTextTest, NameAndSummaryOfEachPacket) {
    for (const Text& expected : kTexts) {
        // Tags failures with direction and bytes, because the loop runs many rows under one test
        // name.
        SCOPED_TRACE(std::string(expected.kind == kFsk ? "FSK " : "ASK ") + expected.bytes);
        const auto call = Dispatch(expected.kind, expected.bytes);
        EXPECT_EQ(call.name, expected.name);
        EXPECT_EQ(call.summary, expected.summary);
        // The packet text is the name directly followed by the summary.
        EXPECT_EQ(call.text, expected.name + expected.summary);
    }
}

// Constructing a Configuration sets the learnt polarity: -1 when byte 5 is 0x00 and 1 when it is
// 0xC0. It also appends a "Polarity is False" or "Polarity is True" line with CRLF to the process
// log.
TEST(PacketTextTest, ConfigurationTeachesPolarityAndFillsContractTexts) {
    PacketBytes bytes{0x51, 0x0A, 0x00, 0x00, 0x11, 0x00, 0x4A};
    const Configuration positive(bytes);
    EXPECT_EQ(LearntPolarity(), -1);
    EXPECT_EQ(positive.m_max_power_text, "MaxPower=5W");
    EXPECT_EQ(positive.m_guaranteed_power_text, "GuarPower=5W");
    EXPECT_EQ(positive.m_contract_text, "MaxPower=5W, GuarPower=5W, FSK = 46.75ns, Polarity=Positive, PktTpye=8Bit");
    EXPECT_NE(packettest::ProcessLogText().find("Polarity is False\r\n"), std::string::npos);

    // Only byte 5 changes, so the flip in polarity and in the FSK offset (46.75ns to -78ns) comes
    // from that byte alone.
    bytes[5] = 0xC0;
    const Configuration negative(bytes);
    EXPECT_EQ(LearntPolarity(), 1);
    EXPECT_EQ(negative.m_contract_text, "MaxPower=5W, GuarPower=5W, FSK = -78ns, Polarity=Negative, PktTpye=8Bit");
    EXPECT_NE(packettest::ProcessLogText().find("Polarity is True\r\n"), std::string::npos);
}

// The summary code sets m_power_watts. For the newer form, payload 0x20 with an 8 W maximum is
// 32/128 of 8, which is 2.0 W.
TEST(PacketTextTest, SummariesSetThePowerFields) {
    const PacketBytes halfPower{0x04, 0x40};
    EXPECT_FLOAT_EQ(ReceivedPower(halfPower, 5).m_power_watts, 2.5f);
    const PacketBytes noBattery{0x04, 0xFF};
    EXPECT_FLOAT_EQ(ReceivedPower(noBattery, 5).m_power_watts, 0.0f);
    const PacketBytes quarter{0x31, 0x00, 0x20, 0x00};
    EXPECT_FLOAT_EQ(ReceivedPower1_2_2(quarter, 8, FixedClock).m_power_watts, 2.0f);
    // 15 half watts: the text says 7.5 W, the guaranteed power is whole watts.
    const PacketBytes guaranteed{0x20, 0x01, 0x0F};
    EXPECT_FLOAT_EQ(SpecificRequest(guaranteed).m_guaranteed_power, 7.0f);
    const PacketBytes otherRequest{0x20, 0x04, 0x0F};
    // Request type 0x04 is not a guaranteed-power request, so the field keeps its 0.
    EXPECT_FLOAT_EQ(SpecificRequest(otherRequest).m_guaranteed_power, 0.0f);
}

// A Configuration built from only three decoded bytes still reports its fixed length of 5. Every
// payload byte it reads past the decode, and its checksum, come from the zeroed array.
TEST(PacketTextTest, ShortDecodeReadsZerosForMissingBytes) {
    // Header and two payload bytes only: payload 2..4 and the checksum read 0.
    const auto record = MakeRecord(kAsk, "51 0A 80");
    const Configuration packet(record->m_data);
    EXPECT_EQ(packet.m_data_length, 5);
    EXPECT_EQ(packet.m_data[1], 0x80);
    EXPECT_EQ(packet.m_data[2], 0);
    EXPECT_EQ(packet.m_data[4], 0);
    EXPECT_EQ(packet.m_checksum, 0);
    // Transmitter classes keep no checksum; the receiver form of the same
    // header bytes does.
    EXPECT_EQ(FSKCapability(MakeRecord(kFsk, "31 0A 0F 02 77")->m_data).m_checksum, 0);
    EXPECT_EQ(SimultaneousAuxiliaryDataControl(MakeRecord(kFsk, "4F 60 10 AB CD 5A")->m_data).m_checksum, 0x5A);
    // The longest class reads the ninth payload byte.
    const FSKXIDECAP longest(MakeRecord(kFsk, "8F 05 00 00 00 00 00 00 00 EE")->m_data);
    EXPECT_EQ(longest.m_data[8], 0xEE);
    EXPECT_EQ(longest.m_data[9], 0);
}

// Assign, the copy constructor and copy assignment must each copy the payload into the target's
// own array. After the source is destroyed, Payload() points at the target's m_data and the texts
// still come from the right bytes.
TEST(PacketTextTest, KeptCopiesOwnTheirPayload) {
    auto source = std::make_unique<Identification>(MakeRecord(kAsk, "71 12 00 2A 85 01 02 03 CC")->m_data);
    Identification kept;
    EXPECT_EQ(kept.GetSummary(), "");
    EXPECT_EQ(kept.m_version_text, "");

    kept.Assign(*source);
    Identification copied(*source);
    Identification assigned;
    assigned = *source;
    source.reset();  // nothing may still point into the source

    const std::string expected = "Identification: 1.2, 0x002a, 0x05010203, Ext 1";
    for (Identification* packet : {&kept, &copied, &assigned}) {
        ASSERT_NE(packet->Payload(), nullptr);
        EXPECT_EQ(packet->Payload(), &packet->m_data[0]);
        EXPECT_EQ(packet->GetSummary(), expected);
        EXPECT_EQ(packet->m_manufacturer_text, "Mfr=0x002a");
    }
    // Assign takes header, payload, checksum and texts, not length or text.
    EXPECT_EQ(kept.m_header, 0x71);
    EXPECT_EQ(kept.m_checksum, 0xCC);
    // Assign leaves length and packet text at their defaults, so a stored packet's m_data_length
    // stays 0 even though its payload is filled.
    EXPECT_EQ(kept.m_data_length, 0);
    EXPECT_EQ(kept.m_text, "");

    // Assigning a default Identification clears the payload pointer and every derived text, which
    // is how a stored packet returns to empty.
    kept.Assign(Identification());
    EXPECT_EQ(kept.Payload(), nullptr);
    EXPECT_EQ(kept.GetSummary(), "");
    EXPECT_EQ(kept.m_version_text, "");
}

// Objects built without bytes have no payload, so their summaries are empty.
TEST(PacketTextTest, DefaultKeptObjectsHaveEmptySummaries) {
    Configuration configuration;
    ExtendedIdentification extended;
    FSKCapability capability;
    // Polarity is set to 0 first because an earlier test left it at 1. Reading 0 afterwards shows
    // a default Configuration's summary does not write it.
    AppParams::Instance()->m_detected_polarity = 0;
    EXPECT_EQ(configuration.GetSummary(), "");
    EXPECT_EQ(configuration.m_contract_text, "");
    EXPECT_EQ(LearntPolarity(), 0);  // no side effect without payload
    EXPECT_EQ(extended.GetSummary(), "");
    EXPECT_EQ(capability.GetSummary(), "");
}

}  // namespace
