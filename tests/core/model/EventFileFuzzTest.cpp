#include "EventFileReader.h"
#include "MsgInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// A realistic record to mutate: every section filled.
std::string SampleRecord()
{
    MsgInfo e;
    e.type = 3;
    e.str = QStringLiteral("ControlError -12");
    e.common.logData = "Data Stream \xA1\xAA x";
    e.common.Summary = "-12";
    e.eventG.eventCount = 1;
    e.packet.PacketData = "03 F4 F7 ";
    e.packet.controlErrorValue = -12.5f;
    e.timing.startTime = 1000000;
    e.timing.endTimeStamp = "00:00:01.004500";
    return e.ToJson();
}

// Random, truncated and mutated byte strings through the event-file reader
// and every JSON reader. Passing means: no crash, no sanitizer report, and
// one numbered event per record.
TEST(EventFileFuzz, AnyBytesReadWithoutHarm)
{
    std::mt19937 rng(20240804);
    const std::string sample = SampleRecord();
    const std::string file = sample + std::string(1, '\0') + sample + std::string(1, '\0');
    // Bytes that steer a JSON parser into its less travelled paths.
    static const char kAlphabet[] = "{}[]\":,\\.-+eE0123456789 \n\tnulltruefalse\xA1\xAA\x80\xFF";
    // sizeof counts the closing zero byte, which is wanted: it splits records.
    const std::string alphabet(kAlphabet, sizeof kAlphabet);

    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        switch (round % 4) {
        case 0: {  // random bytes from the JSON alphabet
            const size_t n = rng() % 300;
            for (size_t i = 0; i < n; ++i) {
                bytes += alphabet[rng() % alphabet.size()];
            }
            break;
        }
        case 1:  // a file cut anywhere
            bytes = file.substr(0, rng() % (file.size() + 1));
            break;
        case 2: {  // a record with a few bytes changed
            bytes = sample;
            for (int k = 0, flips = 1 + static_cast<int>(rng() % 8); k < flips; ++k) {
                bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
            }
            break;
        }
        default: {  // fully random bytes
            const size_t n = rng() % 200;
            for (size_t i = 0; i < n; ++i) {
                bytes += static_cast<char>(rng() & 0xFF);
            }
            break;
        }
        }

        int64_t empty = 0;
        const auto events = EventFileReader::ReadBytes(bytes, &empty);
        // Every run of bytes between zero bytes (or the ends) is one record;
        // a record of length 0 is counted, not an event.
        size_t zeros = 0;
        size_t emptyRecords = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != '\0') {
                continue;
            }
            ++zeros;
            emptyRecords += (i == 0 || bytes[i - 1] == '\0') ? 1 : 0;
        }
        const size_t records = zeros + ((bytes.empty() || bytes.back() == '\0') ? 0 : 1);
        ASSERT_EQ(records - emptyRecords, events.size()) << "round " << round;
        ASSERT_EQ(static_cast<int64_t>(emptyRecords), empty) << "round " << round;
        for (size_t i = 0; i < events.size(); ++i) {
            ASSERT_EQ(static_cast<int32_t>(i + 1), events[i]->id);
        }

        MsgInfo e;
        e.FromJson(bytes);
        e.common.FromJson(bytes);
        e.device.FromJson(bytes);
        e.eventG.FromJson(bytes);
        e.packet.FromJson(bytes);
        e.timings.FromJson(bytes);
        e.timing.FromJson(bytes);
        e.timingsample.FromJson(bytes);
        // Whatever was read can be written again.
        (void)e.ToJson();
    }
}

}  // namespace
