/*
 * Tests the firmware image support in three layers. WordSum adds little-endian 32-bit words.
 * FirmwareImage::Parse checks a header of size, stored sum and zero reserved bytes against
 * hand-made blobs and against the carried image. The build-time generator runs as a child process
 * on raw files of chosen sizes and kinds. It must either write a source file declaring the blob
 * size, or exit non-zero with the reason and the file's path on stderr and write nothing.
 */
#include "FirmwareImage.h"
#include "WordSum.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Lets byte tables be written as int literals; each value is cast to uint8_t.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(WordSumTest, SumsLittleEndianWordsAndSkipsTheTail) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t sum;
    };
    // Traces: 1 + 2 = 3 with the three 0xFF tail bytes ignored; 0xFFFFFFFF + 2 keeps its low 32
    // bits, 1; bytes 78 56 34 12 read as 0x12345678; three bytes make no word, so 0.
    const Case cases[] = {
        {"empty", {}, 0},
        {"tail bytes left out", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF}), 3},
        {"wraps at 2^32", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}), 1},
        {"byte order", Bytes({0x78, 0x56, 0x34, 0x12}), 0x12345678u},
        {"shorter than a word", Bytes({9, 9, 9}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WordSum(c.bytes.data(), c.bytes.size()), c.sum) << c.name;
    }
}

TEST(FirmwareImageTest, CarriedImageHeaderMatchesItsBytes) {
    const FirmwareImage& image = FirmwareImage::Carried();
    ASSERT_GT(image.Size(), 0u);
    EXPECT_EQ(image.StoredSum(), image.ComputedSum());
    EXPECT_EQ(image.StoredSum(), WordSum(image.Bytes(), image.Size()));
    // Bytes 0..3 hold the size and 4..7 the stored sum; every later header byte must be zero.
    for (std::size_t i = 8; i < FirmwareImage::kHeaderSize; ++i) EXPECT_EQ(image.Header()[i], 0) << i;
    // The image bytes start right after the header in the same buffer.
    EXPECT_EQ(image.Bytes(), image.Header() + FirmwareImage::kHeaderSize);
    if (image.IsTestImage()) {
        // The generated test image has the size of the device's release image,
        // so its write sequence has the same shape: 60 full blocks and one of 468.
        EXPECT_EQ(image.Size(), 31188u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Bytes()), 18), "SNIFFER TEST IMAGE");
    }
}

TEST(FirmwareImageTest, ParseRejectsBrokenHeaders) {
    // size 4, sum 0, 8 zero bytes, 4 image bytes
    const std::vector<std::uint8_t> good =
        Bytes({4, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0});
    FirmwareImage parsed;
    std::string error;
    ASSERT_TRUE(FirmwareImage::Parse(good.data(), good.size(), false, parsed, &error)) << error;
    EXPECT_EQ(parsed.Size(), 4u);
    EXPECT_EQ(parsed.StoredSum(), 0x10u);
    EXPECT_EQ(parsed.ComputedSum(), 0x10u);
    EXPECT_FALSE(parsed.IsTestImage());

    struct Case {
        const char* name;
        std::vector<std::uint8_t> blob;
    };
    // Each variant breaks one rule: size 0, size 5 with only 4 image bytes, or reserved byte 15
    // set.
    std::vector<std::uint8_t> sizeZero = good;
    sizeZero[0] = 0;
    std::vector<std::uint8_t> tooLong = good;
    tooLong[0] = 5;
    std::vector<std::uint8_t> reserved = good;
    reserved[15] = 1;
    const Case cases[] = {
        {"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 15)},
        {"size 0", sizeZero},
        {"size beyond the bytes", tooLong},
        {"huge size", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"reserved byte set", reserved},
    };
    for (const Case& c : cases) {
        // Each case parses into a copy of the good result, so a Size() still of 4 shows that the
        // failed parse left the output as it was.
        FirmwareImage untouched = parsed;
        error.clear();
        EXPECT_FALSE(FirmwareImage::Parse(c.blob.data(), c.blob.size(), false, untouched, &error))
            << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(untouched.Size(), 4u) << c.name << ": a failed parse must leave the image alone";
    }
    // A null pointer with length 0 must also be refused; here no error string is passed.
    EXPECT_FALSE(FirmwareImage::Parse(nullptr, 0, false, parsed));
}

// The generator at build time refuses a raw file that cannot be the device's
// firmware, so such a build stops instead of carrying it to devices.
TEST(MakeFirmwareImageTest, RefusesFilesThatCannotBeFirmware) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr std::size_t kArea = FirmwareImage::kApplicationAreaSize;
    struct Case {
        std::size_t size;
        const char* refusal;  // nullptr: accepted
    };
    // Accepted sizes are whole words no larger than the application area. 31189..31191 are 1 to 3
    // bytes past a word boundary. kArea + 1 must report the area, not the word rule, since the
    // size is checked first.
    const Case cases[] = {
        {4, nullptr},
        {31188, nullptr},
        {kArea, nullptr},
        {0, "empty"},
        {3, "32-bit words"},
        {31189, "32-bit words"},
        {31190, "32-bit words"},
        {31191, "32-bit words"},
        {kArea + 4, "application area"},
        {kArea + 1, "application area"},  // the size is judged before the bytes are read
        {16u << 20, "application area"},
    };
    for (const Case& c : cases) {
        // The size in each name keeps every case's input and output apart in the one folder.
        const QString raw = dir.filePath(QStringLiteral("raw%1.bin").arg(c.size));
        const QString out = dir.filePath(QStringLiteral("blob%1.cpp").arg(c.size));
        {
            QFile f(raw);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(QByteArray(int(c.size), '\x5A')), qint64(c.size));
        }
        QProcess tool;
        // Arguments are the output source path first, then the raw input.
        tool.start(QStringLiteral(MAKE_FIRMWARE_IMAGE_TOOL), {out, raw});
        ASSERT_TRUE(tool.waitForFinished(60000)) << c.size;
        const std::string errors = tool.readAllStandardError().toStdString();
        if (!c.refusal) {
            EXPECT_EQ(tool.exitCode(), 0) << c.size << ": " << errors;
            QFile blob(out);
            ASSERT_TRUE(blob.open(QIODevice::ReadOnly)) << c.size;
            // The declared blob size is the raw size plus the header, so 4 raw bytes declare 4 +
            // kHeaderSize.
            EXPECT_TRUE(blob.readAll().contains(
                QStringLiteral("kFirmwareImageBlobSize = %1;").arg(c.size + FirmwareImage::kHeaderSize).toLatin1()))
                << c.size;
        } else {
            EXPECT_NE(tool.exitCode(), 0) << c.size;
            EXPECT_NE(errors.find(c.refusal), std::string::npos) << c.size << ": " << errors;
            EXPECT_NE(errors.find(raw.toStdString()), std::string::npos) << c.size << ": names the file";
            // A refused run must leave no output file behind for the build to compile.
            EXPECT_FALSE(QFile::exists(out)) << c.size << ": nothing to build from";
        }
    }
}

// What is not a regular file, or is larger than the application area, is
// refused from its file status before any byte is read: a folder must not
// abort the tool, a pipe must not block the build, a huge file must not be
// read into memory.
TEST(MakeFirmwareImageTest, RefusesFromTheFileStatusBeforeReading) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString valid = dir.filePath(QStringLiteral("valid.bin"));
    {
        QFile f(valid);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(400, '\x5A')), 400);
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a named pipe for reading blocks until a writer appears, so the tool has to judge it
    // from its status alone.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Sparse, so it costs no disk; an odd size, so only a size check made
    // before reading names the application area.
    const QString huge = dir.filePath(QStringLiteral("huge.bin"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The size is 2^30 + 2 = 1073741826 bytes, the exact number the expected message quotes.
        ASSERT_TRUE(f.resize((qint64(1) << 30) + 2));
    }
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString validLink = dir.filePath(QStringLiteral("valid-link"));
    const QString fifoLink = dir.filePath(QStringLiteral("fifo-link"));
    // The links check that the status is taken through the link: a link to a regular file is
    // accepted, a link to the pipe is refused.
    ASSERT_TRUE(QFile::link(valid, validLink));
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    struct Case {
        QString path;
        const char* refusal;  // nullptr: accepted
    };
    const Case cases[] = {
        {valid, nullptr},
        {validLink, nullptr},
        {folder, "not a regular file"},
        {fifo, "not a regular file"},
        {fifoLink, "not a regular file"},
        {QStringLiteral("/dev/null"), "not a regular file"},
        {huge, "1073741826 bytes, more than the device's application area"},
        {dir.filePath(QStringLiteral("missing.bin")), "cannot open"},
    };
    // The count numbers the output files, since paths such as the folder carry no size.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = c.path.toStdString();
        const QString out = dir.filePath(QStringLiteral("blob%1.cpp").arg(++n));
        QProcess tool;
        tool.start(QStringLiteral(MAKE_FIRMWARE_IMAGE_TOOL), {out, c.path});
        // A tool blocked in a pipe's open fails the case instead of hanging the test.
        if (!tool.waitForFinished(60000)) {
            // The process is killed and waited for before the QProcess goes out of scope.
            tool.kill();
            tool.waitForFinished();
            ADD_FAILURE() << name << ": still running";
            continue;
        }
        const std::string errors = tool.readAllStandardError().toStdString();
        // Every case must end normally, so a crash fails the case even though its exit code would
        // be non-zero.
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << name << ": " << errors;
        if (!c.refusal) {
            EXPECT_EQ(tool.exitCode(), 0) << name << ": " << errors;
            EXPECT_TRUE(QFile::exists(out)) << name;
        } else {
            EXPECT_NE(tool.exitCode(), 0) << name;
            EXPECT_NE(errors.find(c.refusal), std::string::npos) << name << ": " << errors;
            // The message must carry the path exactly as passed, which for a link is the link's
            // own path.
            EXPECT_NE(errors.find(name), std::string::npos) << name << ": names the file";
            EXPECT_FALSE(QFile::exists(out)) << name << ": nothing to build from";
        }
    }
}

}  // namespace
