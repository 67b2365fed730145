#include "EventFileReader.h"
#include "EventFileStream.h"
#include "EventFileWriter.h"
#include "MsgInfo.h"
#include "ScopedFifo.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string TempPath(const char* name)
{
    return QDir(testsupport::HomeDir()).filePath(QString::fromLatin1(name)).toStdString();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
}

std::string Record(uint32_t type)
{
    MsgInfo e;
    e.type = type;
    return e.ToJson() + std::string(1, '\0');
}

struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> types;  // expected, in order; numbered from 1
    int64_t emptyRecords = 0;     // records of length 0, skipped
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}


class EventFileReadTest : public ::testing::TestWithParam<FileCase> {};

// The same cases through the file reader and the in-memory reader.
TEST_P(EventFileReadTest, EveryRecordBecomesANumberedEvent)
{
    const FileCase& c = GetParam();
    const std::string path = TempPath("read.sid");
    WriteBytes(path, c.bytes);
    std::vector<std::shared_ptr<MsgInfo>> fromFile;
    int64_t emptyInFile = -1;
    ASSERT_TRUE(EventFileReader::ReadFile(path, fromFile, &emptyInFile));
    int64_t emptyInBytes = -1;
    auto fromBytes = EventFileReader::ReadBytes(c.bytes, &emptyInBytes);
    EXPECT_EQ(c.emptyRecords, emptyInFile);
    EXPECT_EQ(c.emptyRecords, emptyInBytes);

    for (const auto* events : {&fromFile, &fromBytes}) {
        ASSERT_EQ(c.types.size(), events->size());
        for (size_t i = 0; i < events->size(); ++i) {
            const MsgInfo& e = *(*events)[i];
            const int32_t n = static_cast<int32_t>(i + 1);
            EXPECT_EQ(c.types[i], e.type) << "event " << n;
            EXPECT_EQ(n, e.id);
            EXPECT_EQ(n, e.eventG.FirstEventNumber);
            EXPECT_EQ(n, e.eventG.lastEventNumber);
            EXPECT_EQ(0, e.common.eventNumber);
        }
    }
}

const std::string kThree = Record(1) + Record(2) + Record(3);

INSTANTIATE_TEST_SUITE_P(
    Cases, EventFileReadTest,
    ::testing::Values(
        FileCase{"ThreeRecords", kThree, {1, 2, 3}},
        FileCase{"LastWithoutZeroByte", kThree.substr(0, kThree.size() - 1), {1, 2, 3}},
        FileCase{"Empty", "", {}},
        FileCase{"SecondNotJson", Record(1) + std::string("garbage", 8) + Record(3), {1, 0, 3}},
        FileCase{"ArrayAndNumber", std::string("[1,2]\0", 6) + std::string("7\0", 2), {0, 0}},
        // A record of length 0 holds nothing: no event, and no number taken.
        FileCase{"OnlyZeros", std::string("\0\0", 2), {}, 2},
        FileCase{"ZerosAroundAndBetween", std::string("\0", 1) + Record(1) + std::string("\0\0", 2) + Record(2), {1, 2}, 3},
        FileCase{"BlankRecordIsNotEmpty", std::string(" \0", 2), {0}},
        FileCase{"TruncatedLastRecord", Record(1) + Record(2).substr(0, 40), {1, 0}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(EventFile, WriterRecordsAreTextAndOneZeroByte)
{
    const std::string path = TempPath("written.sid");
    MsgInfo a;
    a.type = 4;
    a.common.logData = "Data Stream \xA1\xAA x";
    MsgInfo b;
    b.type = 256;
    {
        EventFileWriter writer;
        EXPECT_FALSE(writer.Append(a));
        ASSERT_TRUE(writer.Open(path));
        EXPECT_TRUE(writer.Append(a));
        // Each record is on disk as soon as it is appended.
        EXPECT_EQ(a.ToJson() + std::string(1, '\0'), testsupport::ReadFile(QString::fromStdString(path)));
        EXPECT_TRUE(writer.Append(b));
    }
    EXPECT_EQ(a.ToJson() + std::string(1, '\0') + b.ToJson() + std::string(1, '\0'),
              testsupport::ReadFile(QString::fromStdString(path)));

    std::vector<std::shared_ptr<MsgInfo>> events;
    ASSERT_TRUE(EventFileReader::ReadFile(path, events));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("Data Stream \xA1\xAA x", events[0]->common.logData);
    EXPECT_EQ(256u, events[1]->type);
    EXPECT_EQ(2, events[1]->id);

    // Opening again starts a new file.
    EventFileWriter again;
    ASSERT_TRUE(again.Open(path));
    again.Close();
    EXPECT_EQ("", testsupport::ReadFile(QString::fromStdString(path)));
}

TEST(EventFile, MissingOrUnreadableFileFails)
{
    std::vector<std::shared_ptr<MsgInfo>> events;
    EXPECT_FALSE(EventFileReader::ReadFile(TempPath("no-such.sid"), events));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(EventFileReader::ReadFile(testsupport::HomeDir().toStdString(), events));
    EXPECT_TRUE(events.empty());
    EventFileWriter writer;
    EXPECT_FALSE(writer.Open(TempPath("no-such-folder/x.sid")));
    EXPECT_FALSE(writer.IsOpen());
}

// Only a regular file is an event file. A named pipe would hold the open
// until some writer came, a device such as /dev/zero never ends: both are
// refused before they are opened, through a link too, as a folder is.
TEST(EventFile, AnythingButARegularFileIsRefused)
{
    enum class Kind { Folder, Pipe, Device };
    struct Case {
        const char* name;
        Kind kind;
        bool throughLink;
    };
    const Case cases[] = {
        {"folder", Kind::Folder, false},     {"named pipe", Kind::Pipe, false},
        {"link to a named pipe", Kind::Pipe, true}, {"device", Kind::Device, false},
        {"link to a device", Kind::Device, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = TempPath(("link" + std::to_string(++n)).c_str());
        // One pipe per case: each may be opened once without waiting.
        std::unique_ptr<testsupport::ScopedFifo> fifo;
        std::string target = testsupport::HomeDir().toStdString();
        if (c.kind == Kind::Pipe) {
            fifo = std::make_unique<testsupport::ScopedFifo>(TempPath(("pipe" + std::to_string(n)).c_str()));
            target = fifo->Path();
        } else if (c.kind == Kind::Device) {
            target = "/dev/zero";
        }
        if (c.throughLink) {
            ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
        }
        EventFileStream stream;
        EXPECT_FALSE(stream.Open(c.throughLink ? link : target));
        if (c.throughLink) {
            ::unlink(link.c_str());
        }
    }
}

TEST(EventFile, RecordLongerThanTheBufferIsCutAndTheNextStillReads)
{
    // A valid document padded far beyond the record buffer: it can't be
    // held, so it becomes an empty numbered event, and the record after it
    // reads as usual.
    const std::string huge =
        std::string("{\"type\" : 9, \"pad\" : \"") + std::string(3 * EventFileReader::kRecordBufferSize, 'x') +
        "\"}";
    const std::string bytes = huge + std::string(1, '\0') + Record(5);
    const std::string path = TempPath("huge.sid");
    WriteBytes(path, bytes);
    std::vector<std::shared_ptr<MsgInfo>> events;
    ASSERT_TRUE(EventFileReader::ReadFile(path, events));
    auto inMemory = EventFileReader::ReadBytes(bytes);
    for (const auto* list : {&events, &inMemory}) {
        ASSERT_EQ(2u, list->size());
        EXPECT_EQ(0u, (*list)[0]->type);
        EXPECT_EQ(1, (*list)[0]->id);
        EXPECT_EQ(5u, (*list)[1]->type);
        EXPECT_EQ(2, (*list)[1]->id);
    }
}

TEST(EventFile, ReadZeroTerminatedNeverWritesPastItsBuffer)
{
    const std::string path = TempPath("small.sid");
    WriteBytes(path, std::string("abcdefgh\0xy", 11));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char buffer[6] = {'#', '#', '#', '#', '#', '#'};
    size_t stored = 0;
    // Guard bytes around a 4-byte window.
    EXPECT_EQ(9u, EventFileReader::ReadZeroTerminated(f, buffer + 1, 4, &stored));
    EXPECT_EQ(3u, stored);
    EXPECT_EQ(std::string("#abc", 4), std::string(buffer, 4));
    EXPECT_EQ('\0', buffer[4]);
    EXPECT_EQ('#', buffer[5]);
    EXPECT_EQ(2u, EventFileReader::ReadZeroTerminated(f, buffer + 1, 4, &stored));
    EXPECT_EQ(std::string("xy"), std::string(buffer + 1, stored));
    EXPECT_EQ(0u, EventFileReader::ReadZeroTerminated(f, buffer + 1, 4, &stored));
    std::fclose(f);
}

}  // namespace

// A review reads the file a batch at a time: whatever the batch limits, the
// events, their numbers and the empty records are those of a whole read,
// and each call stays within its limits.
TEST(EventFile, BatchesOfAnySizeReadWhatAWholeReadReads)
{
    const std::string longRecord =
        std::string("{\"type\" : 9, \"pad\" : \"") + std::string(EventFileReader::kRecordBufferSize + 70000, 'x') +
        "\"}" + std::string(1, '\0');
    std::string bytes = std::string(3, '\0') + Record(1) + longRecord + std::string(1, '\0');
    for (uint32_t t = 2; t < 40; ++t) bytes += Record(t) + (t % 7 == 0 ? std::string(2, '\0') : "");
    bytes += "{\"type\" : 77}";  // the last record without its zero byte
    const std::string path = TempPath("batches.sid");
    WriteBytes(path, bytes);

    std::vector<std::shared_ptr<MsgInfo>> whole;
    int64_t wholeEmpty = 0;
    ASSERT_TRUE(EventFileReader::ReadFile(path, whole, &wholeEmpty));
    ASSERT_EQ(41u, whole.size());
    EXPECT_EQ(77u, whole.back()->type);
    EXPECT_EQ(4 + 5 * 2, wholeEmpty);

    struct Limits {
        size_t events;
        size_t bytes;
    };
    for (const Limits limits : {Limits{1, SIZE_MAX}, Limits{7, SIZE_MAX}, Limits{SIZE_MAX, 1},
                                Limits{SIZE_MAX, 1000}, Limits{5, 65536}, Limits{SIZE_MAX, SIZE_MAX}}) {
        EventFileStream stream;
        ASSERT_TRUE(stream.Open(path));
        EXPECT_EQ(bytes.size(), stream.FileSize());
        std::vector<std::shared_ptr<MsgInfo>> all;
        bool more = true;
        while (more) {
            const size_t before = all.size();
            const uint64_t readBefore = stream.BytesRead();
            more = stream.ReadBatch(limits.events, limits.bytes, all);
            EXPECT_LE(all.size() - before, limits.events);
            // A call reads on only until its byte limit is reached.
            if (limits.bytes != SIZE_MAX) {
                EXPECT_LT(stream.BytesRead() - readBefore, limits.bytes + 65536);
            }
        }
        EXPECT_TRUE(stream.AtEnd());
        EXPECT_EQ(bytes.size(), stream.BytesRead());
        EXPECT_EQ(wholeEmpty, stream.EmptyRecords());
        EXPECT_EQ(41, stream.EventsRead());
        ASSERT_EQ(whole.size(), all.size()) << limits.events << " " << limits.bytes;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(whole[i]->type, all[i]->type);
            EXPECT_EQ(whole[i]->id, all[i]->id);
        }
    }
}

TEST(EventFile, AMegabyteOfZerosIsNoEventAndComesInBoundedSteps)
{
    const std::string path = TempPath("zeros.sid");
    WriteBytes(path, std::string(1 << 20, '\0'));
    EventFileStream stream;
    ASSERT_TRUE(stream.Open(path));
    std::vector<std::shared_ptr<MsgInfo>> events;
    int calls = 0;
    while (stream.ReadBatch(100, 256 * 1024, events)) ++calls;
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(1 << 20, stream.EmptyRecords());
    EXPECT_GE(calls, 3);
    EXPECT_FALSE(stream.Open(testsupport::HomeDir().toStdString()));
    EXPECT_FALSE(stream.Open(TempPath("no-such.sid")));
}

namespace {

// What the writer put in the file, read back whole.
std::vector<std::shared_ptr<MsgInfo>> WriteAndRead(const std::string& path, const MsgInfo& event, std::string* bytes)
{
    {
        EventFileWriter writer;
        EXPECT_TRUE(writer.Open(path));
        EXPECT_TRUE(writer.Append(event));
    }
    *bytes = testsupport::ReadFile(QString::fromStdString(path));
    std::vector<std::shared_ptr<MsgInfo>> events;
    EXPECT_TRUE(EventFileReader::ReadFile(path, events));
    return events;
}

}  // namespace

// A capture longer than 35 min 47 s has times past 2^31 µs; every time,
// duration and count keeps its whole 64-bit value through the file, but for
// times and counts no capture can hold (times below 0 or from 2^62 µs on,
// counts past 2^31 or below 0), which read as absent.
TEST(EventFile, TimesPastThirtyTwoBitsAreWrittenWholeAndReadBack)
{
    const int64_t tenHours = 10LL * 3600 * 1000 * 1000;
    const int64_t values[] = {(1LL << 31) - 1, 1LL << 31,        (1LL << 31) + 1, (1LL << 32) - 1,
                              1LL << 32,       (1LL << 32) + 1,  tenHours,        tenHours + 4500,
                              -(1LL << 31) - 1, INT64_MAX,       INT64_MIN};
    const std::string path = TempPath("times.sid");
    for (const int64_t v : values) {
        SCOPED_TRACE(v);
        MsgInfo e;
        e.timing.startTime = v;
        e.timing.endTime = v;
        e.timing.bitTimesUs = v;
        e.timing.carrierCurrentHz = v;
        e.timings.startTime = v;
        e.timings.endTime = v;
        e.common.eventNumber = v;
        e.eventG.eventCount = v;
        e.eventG.failureCount = v;
        e.eventG.warningCount = v;
        e.packet.numbytesInPacket = v;
        e.packet.premambleCount = v;
        std::string bytes;
        const auto events = WriteAndRead(path, e, &bytes);
        EXPECT_NE(std::string::npos, bytes.find("\\\"startTime\\\" : " + std::to_string(v) + ",")) << bytes;
        ASSERT_EQ(1u, events.size());
        const MsgInfo& back = *events[0];
        const int64_t time = v >= 0 && v < (1LL << 62) ? v : 0;
        const int64_t count = v >= 0 && v <= (1LL << 31) ? v : 0;
        EXPECT_EQ(time, back.timing.startTime);
        EXPECT_EQ(time, back.timing.endTime);
        EXPECT_EQ(v, back.timing.bitTimesUs);
        EXPECT_EQ(v, back.timing.carrierCurrentHz);
        EXPECT_EQ(time, back.timings.startTime);
        EXPECT_EQ(time, back.timings.endTime);
        EXPECT_EQ(v, back.common.eventNumber);
        EXPECT_EQ(count, back.eventG.eventCount);
        EXPECT_EQ(count, back.eventG.failureCount);
        EXPECT_EQ(count, back.eventG.warningCount);
        EXPECT_EQ(v, back.packet.numbytesInPacket);
        EXPECT_EQ(v, back.packet.premambleCount);
    }
}

// Strict UTF-8: no stray continuation, overlong form, surrogate or code
// point past U+10FFFF.
bool IsUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
        const uint8_t b0 = b(i);
        size_t len = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if (b0 < 0x80) {
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1Fu, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0Fu, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07u, min = 0x10000;
        } else {
            return false;
        }
        if (s.size() - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((b(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b(i + k) & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// The Extended Identification summary holds the packet's raw bytes: the file
// stays valid UTF-8 (each byte as the character of its value) and reads
// back to the same bytes.
TEST(EventFile, RawBytesInTextsKeepTheFileUtf8AndReadBackEqual)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    MsgInfo e;
    e.type = 0x81;
    e.m_direction = 2;
    e.common.typeString = "ExtendedIdentification ";
    e.common.Summary = "Count " + all;
    e.common.logData = e.common.typeString + e.common.Summary;
    e.packet.PacketData = all;
    e.timing.startTimeStamp = "\xA1\xAA";

    std::string bytes;
    const auto events = WriteAndRead(TempPath("bytes.sid"), e, &bytes);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ('\0', bytes.back());
    EXPECT_EQ(bytes.size() - 1, bytes.find('\0')) << "one zero byte, the record's end";
    EXPECT_TRUE(IsUtf8(bytes.substr(0, bytes.size() - 1)));
    // Byte 0xE9 is the character U+00E9.
    EXPECT_NE(std::string::npos, bytes.find("\xC3\xA9"));
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(e.common.Summary, events[0]->common.Summary);
    EXPECT_EQ(e.common.logData, events[0]->common.logData);
    EXPECT_EQ(e.packet.PacketData, events[0]->packet.PacketData);
    EXPECT_EQ(e.timing.startTimeStamp, events[0]->timing.startTimeStamp);
}

// Files written before kept such bytes as they were; they read as before.
TEST(EventFile, OlderRecordsWithRawBytesReadAsBefore)
{
    const std::string common = "{\n   \"Summary\" : \"Count \x80\xFF\xA1\xAA\",\n   \"logData\" : \"a \xA1\xAA b\"\n}\n";
    std::string quoted;
    for (char c : common) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    const std::string record = "{\n   \"common\" : \"" + quoted + "\",\n   \"type\" : 129\n}\n";
    const auto events = EventFileReader::ReadBytes(record);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("Count \x80\xFF\xA1\xAA", events[0]->common.Summary);
    EXPECT_EQ("a \xA1\xAA b", events[0]->common.logData);
    EXPECT_EQ(129u, events[0]->type);
}

// A review writes again what it read, and a text may grow on the way (a raw
// byte of an older file becomes U+FFFD, three bytes). The writer never writes
// a record longer than the reader keeps: it shortens the longest texts, whole
// characters at a time, and the event reads back with the rest of it.
TEST(EventFile, EveryWrittenRecordReadsBack)
{
    const size_t kLimit = EventFileReader::kRecordBufferSize - 1;
    MsgInfo plain;
    plain.type = 0x51;
    plain.eventG.eventCount = 1;
    const size_t fill = kLimit - plain.ToJson().size();
    // A record read from an older file with 100,000 raw bytes 0xFF as its
    // text (about 101 kB, which the reader keeps).
    std::string older = plain.ToJson();
    older.replace(older.find("\"str\" : \"\""), 10, "\"str\" : \"" + std::string(100000, '\xFF') + "\"");
    const auto read = EventFileReader::ReadBytes(older);
    ASSERT_EQ(1u, read.size());
    ASSERT_EQ(100000, read[0]->str.size());

    struct Case {
        const char* name;
        MsgInfo event;
        bool whole;  // read back as it was
    };
    std::vector<Case> cases;
    cases.push_back({"a record at the limit", plain, true});
    cases.back().event.common.logData.assign(fill, 'x');
    cases.push_back({"one byte past it", plain, false});
    cases.back().event.common.logData.assign(fill + 1, 'x');
    cases.push_back({"100,000 bytes 0xFF read from an older file", *read[0], false});
    cases.push_back({"em dashes, two bytes each", plain, false});
    for (int i = 0; i < 70000; ++i) cases.back().event.common.Summary += "\xA1\xAA";
    cases.push_back({"characters of two UTF-16 units", plain, false});
    for (int i = 0; i < 50000; ++i) cases.back().event.str += QString::fromUtf8("\xF0\x9F\x94\x8B");
    cases.push_back({"two long texts", plain, false});
    cases.back().event.common.logData.assign(100000, 'l');
    cases.back().event.packet.PacketData.assign(100000, '\x80');

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        const auto events = WriteAndRead(TempPath("limit.sid"), c.event, &bytes);
        EXPECT_LE(bytes.size(), kLimit + 1);
        EXPECT_EQ(bytes.size() - 1, bytes.find('\0')) << "one record";
        ASSERT_EQ(1u, events.size());
        const MsgInfo& back = *events[0];
        EXPECT_EQ(0x51u, back.type);
        EXPECT_EQ(1, back.eventG.eventCount);
        const std::string* texts[][2] = {{&c.event.common.logData, &back.common.logData},
                                         {&c.event.common.Summary, &back.common.Summary},
                                         {&c.event.packet.PacketData, &back.packet.PacketData}};
        for (const auto& t : texts) {
            EXPECT_EQ(0u, t[0]->rfind(*t[1], 0)) << "a beginning of the text";
            EXPECT_EQ(t[0]->empty(), t[1]->empty());
        }
        EXPECT_EQ(c.event.str.left(back.str.size()), back.str);
        EXPECT_EQ(c.event.str.isEmpty(), back.str.isEmpty());
        if (c.whole) {
            EXPECT_EQ(kLimit + 1, bytes.size());
            EXPECT_EQ(c.event.common.logData, back.common.logData);
        } else {
            // Shortened by whole characters, no more than it had to be.
            EXPECT_GT(bytes.size(), kLimit + 1 - 16);
            EXPECT_EQ(0u, back.common.Summary.size() % 2) << "no em dash cut in two";
            EXPECT_TRUE(IsUtf8(bytes.substr(0, bytes.size() - 1)));
        }
    }
}
