/*
 * Drives CInterface, which turns decoded CMsgData records into packet callbacks, through
 * RecordingCallback, which logs each call with its slot, header, texts, timing and trigger. Each
 * test builds a dispatcher with a fixed clock and attaches the callback with SetCallback before
 * any Submit. It then feeds records made by MakeRecord. The tests cover routing by kind, header
 * and status, and which packets the dispatcher keeps between records and when it stores them. They
 * also cover the maximum power used by received-power summaries, the Accept hook, and dispatch
 * without a callback.
 */
#include "CInterface.h"
#include "PacketTestSupport.h"
#include "RecordingCallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

using packettest::MakeRecord;
using packettest::RecordingCallback;

namespace {

// Record kinds as the dispatcher reads them: 1 is the transmitter direction, and any other value
// reads as the receiver.
const int kFsk = 1;
const int kAsk = 2;

// A constant clock, so summaries that append the current time compare as fixed strings.
std::string FixedClock() {
    return "12:00:00.000";
}

// One routing case: the record's kind, its bytes as hex pairs, its status, and the slot number the
// callback must see.
struct Route {
    int kind;
    const char* bytes;
    const char* status;
    int slot;
};

// Which operation each record reaches: every row of both tables, the
// refusals and the headers without a class.
const Route kRoutes[] = {
    // Refused: ASK header 0 whatever its status, any status but "NoError".
    {kAsk, "00 00 00", "NoError", 0},
    {kAsk, "01 80 81", "Error", 0},
    {kFsk, "31 0A 0F 02", "Error", 0},
    {kAsk, "51 0A 00 00 11 00 4A", "", 0},
    // FSK header 0 is a packet of its own.
    {kFsk, "00 00", "NoError", 23},
    // Receiver table.
    {kAsk, "01 80 81", "NoError", 1},
    {kAsk, "02 01 03", "NoError", 2},
    {kAsk, "03 FB 00", "NoError", 8},
    {kAsk, "04 80 84", "NoError", 9},
    {kAsk, "05 64 00", "NoError", 10},
    {kAsk, "06 05 00", "NoError", 3},
    {kAsk, "07 30 37", "NoError", 12},
    {kAsk, "09 00 09", "NoError", 13},
    {kAsk, "15 FF 00", "NoError", 27},
    {kAsk, "18 01 00", "NoError", 27},
    {kAsk, "19 14 00", "NoError", 20},
    {kAsk, "20 01 0F 00", "NoError", 14},
    {kAsk, "22 00 2A 00", "NoError", 15},
    {kAsk, "28 00 09 00", "NoError", 27},
    {kAsk, "29 01 0A 00", "NoError", 27},
    {kAsk, "31 00 40 00 00", "NoError", 11},
    {kAsk, "38 00 20 80 00", "NoError", 21},
    {kAsk, "48 60 10 AB CD 00", "NoError", 22},
    {kAsk, "51 0A 00 00 11 00 4A", "NoError", 4},
    {kAsk, "54 01 02 03 04 05 00", "NoError", 16},
    {kAsk, "55 01 02 03 04 05 00", "NoError", 17},
    {kAsk, "58 20 01 F4 03 E8 00", "NoError", 18},
    {kAsk, "71 12 00 2A 85 01 02 03 CC", "NoError", 5},
    {kAsk, "78 00 00 0A 00 14 00 1E 00", "NoError", 27},
    {kAsk, "81 FE 00 00 00 00 00 00 00 00", "NoError", 6},
    {kAsk, "84 00 00 00 00 00 00 00 00 00", "NoError", 27},
    // Transmitter table.
    {kFsk, "01 00", "NoError", 27},
    {kFsk, "1E 00", "NoError", 27},
    {kFsk, "1F 64", "NoError", 26},
    {kFsk, "25 42 00", "NoError", 27},
    {kFsk, "2E 00 01", "NoError", 27},
    {kFsk, "2F 03 00", "NoError", 27},
    {kFsk, "30 13 00 2A", "NoError", 24},
    {kFsk, "31 0A 0F 02", "NoError", 25},
    {kFsk, "3F 00 01 2C", "NoError", 27},
    {kFsk, "4F 60 10 AB CD", "NoError", 27},
    {kFsk, "5F 12 34", "NoError", 27},
    {kFsk, "8F 05 00 00 00 00 00 00 00 00", "NoError", 27},
    // No class for the header in the record's direction.
    {kAsk, "08 00 00", "NoError", 19},
    {kAsk, "85 00 00", "NoError", 19},
    {kAsk, "FF 00 00", "NoError", 19},
    {kFsk, "90 00", "NoError", 19},
    {kFsk, "FF 00", "NoError", 19},
    {kFsk, "51 0A 00 00 11 00", "NoError", 19},  // Configuration is a receiver packet only
    {kFsk, "04 80", "NoError", 19},
    {kAsk, "30 13 00 2A", "NoError", 19},
    // Any kind but FSK reads as the receiver; header 0 is refused only for ASK.
    {0, "01 80 81", "NoError", 1},
    {0, "00 00", "NoError", 19},
};

// A fresh dispatcher per route keeps packets stored by earlier routes from affecting later ones.
// Each record must produce exactly one call.
TEST(CInterfaceTest, RoutesEachRecordToItsOperation) {
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(route.kind) + ", bytes " + route.bytes + ", status \"" +
                     route.status + "\"");
        CInterface dispatcher(FixedClock);
        RecordingCallback callback;
        dispatcher.SetCallback(&callback);
        auto record = MakeRecord(route.kind, route.bytes, route.status);

        dispatcher.Submit(record);

        ASSERT_EQ(callback.calls.size(), 1u);
        const auto& call = callback.calls[0];
        EXPECT_EQ(call.slot, route.slot);
        // Slot 0 (refused) and slot 19 (no class for the header) receive the decoder's record
        // itself. Every other slot receives a packet built from it, so only its header is
        // compared.
        if (route.slot == 0 || route.slot == 19) {
            // The decoder's record itself, not a copy.
            EXPECT_EQ(call.record, record);
        } else {
            EXPECT_EQ(call.header, record->m_data[0]);
        }
    }
}

// Checks that the packet handed to the callback takes header, checksum and length from the bytes,
// and timing, packet info and trigger from the record. For "04 80 84" the header is 0x04, the
// checksum is the last byte 0x84, and the data length counts only the one payload byte between
// them.
TEST(CInterfaceTest, CompletesThePacketFromTheRecord) {
    CInterface dispatcher(FixedClock);
    RecordingCallback callback;
    dispatcher.SetCallback(&callback);
    auto record = MakeRecord(kAsk, "04 80 84");
    record->m_timing.startTime = 1000000;
    record->m_timing.startTimeStamp = "00:00:01.000000";
    record->m_timing.carrierCurrentHz = 128000;
    record->m_packet_info.PacketData = "04 80 84 ";
    record->m_packet_info.premambleCount = 11;
    record->m_trigger = std::make_shared<TriggerData>();

    dispatcher.Submit(record);

    ASSERT_EQ(callback.calls.size(), 1u);
    const auto& call = callback.calls[0];
    EXPECT_EQ(call.kind, kAsk);
    EXPECT_EQ(call.header, 0x04);
    EXPECT_EQ(call.checksum, 0x84);
    EXPECT_EQ(call.dataLength, 1);
    EXPECT_EQ(call.timing.startTime, 1000000);
    EXPECT_EQ(call.timing.startTimeStamp, "00:00:01.000000");
    EXPECT_EQ(call.timing.carrierCurrentHz, 128000);
    EXPECT_EQ(call.info.PacketData, "04 80 84 ");
    EXPECT_EQ(call.info.Status, "NoError");
    EXPECT_EQ(call.info.premambleCount, 11);
    // The packet holds the record's shared_ptr, so both point at one TriggerData.
    EXPECT_EQ(call.trigger, record->m_trigger);  // shared, not copied
    // The record's header field stays unused.
    EXPECT_EQ(record->m_header, 0);
}

// The during hook runs inside the slot 4 callback and reads the dispatcher's stored Configuration.
// Matching the new summary there proves the dispatcher stores the packet before calling back, not
// after.
TEST(CInterfaceTest, KeepsTheNewConfigurationBeforeItsCallback) {
    CInterface dispatcher(FixedClock);
    RecordingCallback callback;
    dispatcher.SetCallback(&callback);
    std::string keptDuringCall;
    callback.during = [&](int slot, CMsgData&) {
        if (slot == 4) {
            keptDuringCall = dispatcher.m_configuration.GetSummary();
        }
    };
    const std::string firstSummary =
        "Rx Configuration : 5W, Prop = False, Count = 0, Wsize = 8ms, Woff = 4ms, Neg = False, "
        "FSK = 46.75ns + / -16.5ns";

    // First payload byte 0x0A reads as 5 W, and the second Configuration's 0x14 reads as 10 W. Its
    // byte 0xC0 turns Neg to True and the FSK offset to -78ns.
    dispatcher.Submit(MakeRecord(kAsk, "51 0A 00 00 11 00 4A"));
    EXPECT_EQ(keptDuringCall, firstSummary);

    // A second Configuration replaces it, again before the callback.
    dispatcher.Submit(MakeRecord(kAsk, "51 14 00 00 11 C0 00"));
    EXPECT_EQ(keptDuringCall,
              "Rx Configuration : 10W, Prop = False, Count = 0, Wsize = 8ms, Woff = 4ms, Neg = True, "
              "FSK = -78ns + / -16.5ns");
    EXPECT_EQ(dispatcher.m_configuration.m_max_power_text, "MaxPower=10W");
}

// After four accepted records, each stored object must hold the last packet of its class.
TEST(CInterfaceTest, KeepsTheLastOfEachKeptClassAndResetEmptiesThem) {
    CInterface dispatcher(FixedClock);
    RecordingCallback callback;
    dispatcher.SetCallback(&callback);
    dispatcher.Submit(MakeRecord(kAsk, "51 0A 00 00 11 00 4A"));
    dispatcher.Submit(MakeRecord(kAsk, "71 12 00 2A 85 01 02 03 CC"));
    dispatcher.Submit(MakeRecord(kAsk, "81 41 42 43 44 45 46 47 48 00"));
    dispatcher.Submit(MakeRecord(kFsk, "31 0A 0F 02"));

    EXPECT_EQ(dispatcher.m_configuration.m_contract_text,
              "MaxPower=5W, GuarPower=5W, FSK = 46.75ns, Polarity=Positive, PktTpye=8Bit");
    EXPECT_EQ(dispatcher.m_configuration.m_checksum, 0x4A);
    EXPECT_EQ(dispatcher.m_identification.m_version_text, "v1.2");
    EXPECT_EQ(dispatcher.m_identification.m_manufacturer_text, "Mfr=0x002a");
    EXPECT_EQ(dispatcher.m_identification.m_device_text, "Dev=0x05010203");
    EXPECT_EQ(dispatcher.m_extended_identification.GetSummary(), "Count ABCDEFGH");
    EXPECT_EQ(dispatcher.m_fsk_capability.GetSummary(),
              "FSK Guaranteed 5 W, Potential 7.5 W, WPID 1, Not Res Sens 0");
    // A refused Configuration changes nothing kept.
    dispatcher.Submit(MakeRecord(kAsk, "51 14 00 00 11 C0 00", "Error"));
    EXPECT_EQ(dispatcher.m_configuration.m_max_power_text, "MaxPower=5W");
    // Set just before Reset to show that Reset leaves the maximum power alone while it empties
    // every stored packet.
    dispatcher.SetMaxPower(7);

    dispatcher.Reset();

    EXPECT_EQ(dispatcher.m_configuration.Payload(), nullptr);
    EXPECT_EQ(dispatcher.m_configuration.GetSummary(), "");
    EXPECT_EQ(dispatcher.m_configuration.m_contract_text, "");
    EXPECT_EQ(dispatcher.m_configuration.m_max_power_text, "");
    EXPECT_EQ(dispatcher.m_identification.GetSummary(), "");
    EXPECT_EQ(dispatcher.m_identification.m_version_text, "");
    EXPECT_EQ(dispatcher.m_extended_identification.GetSummary(), "");
    EXPECT_EQ(dispatcher.m_fsk_capability.GetSummary(), "");
    EXPECT_EQ(dispatcher.GetMaxPower(), 7);  // Reset leaves the maximum power
}

// Received-power summaries scale by the maximum power current at dispatch time, which starts at 5
// W. Payload 0x80 reads as 100%, so the same bytes give 5W before SetMaxPower(7) and 7W after.
// Payload 0x40 of the newer form reads as 50% of 7, which is 3.5W, followed by mode text and
// clock.
TEST(CInterfaceTest, ReceivedPowerUsesTheMaximumPower) {
    CInterface dispatcher(FixedClock);
    RecordingCallback callback;
    dispatcher.SetCallback(&callback);
    EXPECT_EQ(dispatcher.GetMaxPower(), 5);

    dispatcher.Submit(MakeRecord(kAsk, "04 80 84"));
    dispatcher.SetMaxPower(7);
    EXPECT_EQ(dispatcher.GetMaxPower(), 7);
    dispatcher.Submit(MakeRecord(kAsk, "04 80 84"));
    dispatcher.Submit(MakeRecord(kAsk, "31 04 40 00 00"));

    ASSERT_EQ(callback.calls.size(), 3u);
    EXPECT_EQ(callback.calls[0].summary, "100% 5W");
    EXPECT_EQ(callback.calls[1].summary, "100% 7W");
    EXPECT_EQ(callback.calls[2].summary, "Mode 4 (NormalMode_NoResponseExpected); 50% 3.5W 12:00:00.000");
}

// Accept runs before routing. The override passes only kind 1, so the receiver Configuration goes
// to slot 0 and is not stored, while the transmitter charge-status packet still reaches slot 26.
TEST(CInterfaceTest, AcceptHookRefusesIntoChecksumError) {
    struct OnlyFsk : CInterface {
        using CInterface::CInterface;
        bool Accept(std::shared_ptr<CMsgData> record) override { return record->m_kind == 1; }
    };
    OnlyFsk dispatcher(FixedClock);
    RecordingCallback callback;
    dispatcher.SetCallback(&callback);

    dispatcher.Submit(MakeRecord(kAsk, "51 0A 00 00 11 00 4A"));
    dispatcher.Submit(MakeRecord(kFsk, "1F 64"));

    ASSERT_EQ(callback.calls.size(), 2u);
    EXPECT_EQ(callback.calls[0].slot, 0);
    EXPECT_EQ(callback.calls[1].slot, 26);
    EXPECT_EQ(dispatcher.m_configuration.Payload(), nullptr);
}

// With no callback set, Submit prints one line to stdout and returns without building or storing
// any packet.
TEST(CInterfaceTest, WithoutCallbackDropsTheRecordWithOneLine) {
    CInterface dispatcher(FixedClock);
    testing::internal::CaptureStdout();
    dispatcher.Submit(MakeRecord(kAsk, "51 0A 00 00 11 00 4A"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no callback,nothing to do\n");
    EXPECT_EQ(dispatcher.m_configuration.Payload(), nullptr);
}

// Every header in both directions with every first payload byte and three
// fillers for the rest: each record reaches exactly one operation, and no
// summary reads outside its tables (the sanitizers watch).
TEST(CInterfaceTest, AnyBytesGiveExactlyOneCall) {
    // Tries 2 kinds × 256 headers × 256 first payload bytes × 3 fillers = 393216 records. The call
    // log is checked and cleared after each header, once every 768 calls, so memory stays small
    // and a failure names the header.
    CInterface dispatcher(FixedClock);
    RecordingCallback callback;
    dispatcher.SetCallback(&callback);
    size_t expected = 0;
    for (int kind : {kFsk, kAsk}) {
        for (int header = 0; header < 256; ++header) {
            for (int first = 0; first < 256; ++first) {
                for (uint8_t filler : {0x00, 0x5A, 0xFF}) {
                    auto record = std::make_shared<CMsgData>();
                    // The filler covers the whole array, so bytes a class reads past the first
                    // payload byte take each of 0x00, 0x5A and 0xFF.
                    std::fill(std::begin(record->m_data), std::end(record->m_data), filler);
                    record->m_data[0] = static_cast<uint8_t>(header);
                    record->m_data[1] = static_cast<uint8_t>(first);
                    record->m_kind = kind;
                    // Status "NoError" keeps records out of the status refusal, so the header and
                    // kind decide the route.
                    record->m_packet_info.Status = "NoError";
                    dispatcher.Submit(record);
                    ++expected;
                }
            }
            ASSERT_EQ(callback.calls.size(), expected);
            callback.calls.clear();
            expected = 0;
        }
    }
}

}  // namespace
