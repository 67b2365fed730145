/*
 * Packs a record into a PackedRecord and unpacks it again, then checks that the result matches the
 * original in every field except the burst pointer. The first record puts a distinct, often
 * extreme, value in each field; the last line repeats the round trip for a default-constructed
 * record. Comparing the JSON forms catches any field the JSON carries, and the single-field checks
 * after it name the field that differs.
 */
#include "PackedRecord.h"

#include "MsgInfo.h"

#include <gtest/gtest.h>

#include <limits>

// Every field but the burst comes back as packed: a field added to the record
// and forgotten in the packing shows up here as a difference.
TEST(PackedRecord, UnpacksEveryFieldButTheBurst) {
    // Each field is set away from its default, so a field that packing drops would come back as
    // its default and break the comparison.
    MsgInfo record;
    record.id = -7;
    // The explicit length 8 keeps the zero byte inside the log data, and the event number sits at
    // the int64 minimum to cover the full signed range.
    record.common = {std::numeric_limits<int64_t>::min(), std::string("log\0data", 8), "Summary \xA1\xAA", "Type"};
    record.device.bootLoaderVersion = "boot";
    record.device.deviceType = "type";
    record.device.firmwareBuildDate = "2024.08.04";
    record.device.reserved1 = "r1";
    record.device.firewareVersion = "fw";
    record.device.hardwareVersion = "hw";
    record.device.serialNumber = "4B 31 00 ";
    record.device.reserved2 = "r2";
    record.device.softwareVersion = "sw";
    // The group's fourth value is set to the int64 maximum, the other end of the range from the
    // event number above.
    record.eventG = {1, 2, 3, std::numeric_limits<int64_t>::max(), "phase", 6};
    record.packet.dataPacketError = "err";
    record.packet.numbytesInPacket = 9;
    record.packet.PacketData = "71 12 00 ";
    record.packet.Status = "NoError";
    record.packet.premambleCount = 13;
    record.packet.controlErrorValue = -3.5f;
    record.packet.controlErrorFreq = 145000;
    record.timings = {"00:00:00.004500", 5004500, "00:00:05.004500", 5000000, "00:00:05.000000"};
    record.timing.bitTimesUs = 4500;
    record.timing.carrierCurrentHz = 145000;
    record.timing.duration = "00:00:00.004500";
    record.timing.endTime = 5004500;
    record.timing.endTimeStamp = "00:00:05.004500";
    record.timing.startTime = 5000000;
    record.timing.startTimeStamp = "00:00:05.000000";
    record.timingsample.time = "10:00:00";
    // A burst is attached only so the check further down can confirm that unpacking leaves it out.
    record.m_trigger = std::make_shared<TriggerData>();
    record.m_queue_tick = 123456789012LL;
    record.str = QStringLiteral("Identification \u2014 text");
    // Type at the largest unsigned 32-bit value and a nonzero direction test both ends of these
    // fields.
    record.type = 0xFFFFFFFFu;
    record.m_direction = 2;

    // The JSON comparison does not show which field went wrong, so the checks below also compare
    // members one at a time.
    const MsgInfo back = PackedRecord(record).Unpack();
    EXPECT_EQ(back.ToJson(), record.ToJson());
    EXPECT_EQ(back.common.logData, record.common.logData);
    EXPECT_EQ(back.device.reserved1, "r1");
    EXPECT_EQ(back.device.reserved2, "r2");
    EXPECT_EQ(back.m_queue_tick, record.m_queue_tick);
    EXPECT_EQ(back.str, record.str);
    EXPECT_EQ(back.type, record.type);
    EXPECT_EQ(back.m_direction, record.m_direction);
    // The burst is the only field not carried through packing: the unpacked record's trigger
    // pointer is empty.
    EXPECT_FALSE(back.m_trigger);

    // A default record must also come back unchanged, so empty strings and zero values survive
    // packing.
    EXPECT_EQ(PackedRecord(MsgInfo()).Unpack().ToJson(), MsgInfo().ToJson());
}
