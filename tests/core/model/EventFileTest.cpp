#include "EventFileReader.h"
#include "EventFileWriter.h"
#include "MsgInfo.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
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
    ASSERT_TRUE(EventFileReader::ReadFile(path, fromFile));
    auto fromBytes = EventFileReader::ReadBytes(c.bytes);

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
        FileCase{"EmptyRecordsBetweenZeros", std::string("\0\0", 2), {0, 0}},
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
