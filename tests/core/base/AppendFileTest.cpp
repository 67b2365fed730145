#include "AppendFile.h"
#include "FileSizeLimit.h"
#include "LogFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string ProcessLog() {
    return testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
}

// How a disk refuses a record: a full device takes none of it; a size limit
// takes what fits and refuses the rest, which must not stay in the file.
struct Refusal {
    const char* name;
    bool sizeLimit;  // else the file is /dev/full
};

class AppendFileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(AppendFileRefusal, RecordsGoInWholeOrNotAtAllAndTheFirstFailureIsToldOnce) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/EventWindow_1.sid";
    LogFile::Instance()->Write("append file test");  // the process log exists and has room
    const uint64_t limit = uint64_t(QFileInfo(QString::fromStdString(LogFile::Instance()->Path())).size()) + 64 * 1024;
    if (!GetParam().sizeLimit) {
        ASSERT_EQ(0, ::symlink("/dev/full", path.c_str()));
    }
    // First a record that fits, then two that don't (one crossing the limit,
    // one starting at it), then one that fits in what is left.
    const size_t first = GetParam().sizeLimit ? size_t(limit) - 1000 : 10;
    const std::vector<std::string> records{std::string(first, 'a'), std::string(2000, 'b'), std::string(2000, 'c'),
                                           std::string(500, 'd')};
    const std::vector<bool> fits = GetParam().sizeLimit ? std::vector<bool>{true, false, false, true}
                                                        : std::vector<bool>{false, false, false, false};
    const std::string reason = std::strerror(GetParam().sizeLimit ? EFBIG : ENOSPC);

    AppendFile file;
    ASSERT_TRUE(file.Open(path, AppendFile::Mode::Replace));
    {
        testsupport::ScopedFileSizeLimit limited(limit);
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(bool(fits[i]), file.Append(records[i].data(), records[i].size())) << i;
    }
    EXPECT_EQ(2u + (GetParam().sizeLimit ? 0u : 2u), file.FailedRecords());

    std::string kept;
    for (size_t i = 0; i < records.size(); ++i)
        if (fits[i]) kept += records[i];
    if (GetParam().sizeLimit) {
        EXPECT_EQ(kept, testsupport::ReadFile(QString::fromStdString(path)));
    }

    const std::string told = "Can't write " + path + ": " + reason;
    EXPECT_EQ(std::vector<std::string>{told}, file.TakeFailures());
    EXPECT_TRUE(file.TakeFailures().empty());
    EXPECT_EQ(1, testsupport::Occurrences(ProcessLog(), "Can't write " + path));
    EXPECT_EQ(1, testsupport::Occurrences(ProcessLog(), told));

    // The next file is a file of its own: its first failure is told again,
    // and an untold one survives Close.
    const std::string next = dir.path().toStdString() + "/next.sid";
    ASSERT_EQ(0, ::symlink("/dev/full", next.c_str()));
    ASSERT_TRUE(file.Open(next, AppendFile::Mode::Replace));
    EXPECT_FALSE(file.Append("xy", 2));
    EXPECT_FALSE(file.Append("xy", 2));
    file.Close();
    EXPECT_EQ(std::vector<std::string>{"Can't write " + next + ": " + std::strerror(ENOSPC)}, file.TakeFailures());
    EXPECT_EQ(1, testsupport::Occurrences(ProcessLog(), "Can't write " + next));
}

INSTANTIATE_TEST_SUITE_P(Disks, AppendFileRefusal,
                         ::testing::Values(Refusal{"FullDevice", false}, Refusal{"SizeLimit", true}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(AppendFileTest, NewModeNeverReplacesAFileAndClosedFileTakesNothing) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/LogWindow_1.log";
    AppendFile file;
    EXPECT_FALSE(file.Append("x", 1));
    ASSERT_TRUE(file.Open(path, AppendFile::Mode::New));
    EXPECT_TRUE(file.Append("line\r\n", 6));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Append("more", 4));
    EXPECT_EQ(0u, file.FailedRecords());  // not open is no failed write
    AppendFile again;
    EXPECT_FALSE(again.Open(path, AppendFile::Mode::New));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_EQ("line\r\n", testsupport::ReadFile(QString::fromStdString(path)));
    ASSERT_TRUE(again.Open(path, AppendFile::Mode::Replace));
    again.Close();
    EXPECT_EQ("", testsupport::ReadFile(QString::fromStdString(path)));
    EXPECT_TRUE(file.TakeFailures().empty());
}

}  // namespace
