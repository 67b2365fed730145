/*
 * Checks that CMd5 gives the expected hex digests for known messages, for a message fed in pieces,
 * for a reused object and for files read from disk. Each digest is made in three steps: Append the
 * bytes, call Final, then read HexDigest; Init resets the object for a new message. FileDigest
 * does all of this from a path and reports a file that can't be opened.
 */
#include "CMd5.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Final must come before HexDigest. The size is cast to the 32-bit length that Append takes.
std::string DigestOf(const std::string& text) {
    CMd5 md5;
    md5.Append(reinterpret_cast<const unsigned char*>(text.data()), static_cast<std::uint32_t>(text.size()));
    md5.Final();
    return md5.HexDigest();
}

// Bytes (7i + 3) mod 256, the same pattern the expected digests were made from.
std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> bytes(n);
    // For example, bytes 0, 1 and 2 are 3, 10 and 17, and byte 37 is 262 & 0xFF = 6. The masking
    // keeps the sequence defined for any length.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + 3) & 0xFF);
    return bytes;
}

QString WriteFile(const QString& name, const std::vector<unsigned char>& bytes) {
    // The file goes in the test home's tmp folder, which must already exist; a failed open is
    // reported but the path is still returned.
    const QString path = testsupport::HomeDir() + "/tmp/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

}  // namespace

TEST(CMd5Test, ReferenceSuite) {
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The message is printed with a failing case so that it can be told apart from the others.
    for (const auto& c : cases) EXPECT_EQ(DigestOf(c.message), c.digest) << '"' << c.message << '"';
}

TEST(CMd5Test, PiecesGiveTheDigestOfTheWhole) {
    CMd5 split;
    split.Append(reinterpret_cast<const unsigned char*>("a"), 1);
    split.Append(reinterpret_cast<const unsigned char*>("bc"), 2);
    split.Final();
    EXPECT_STREQ(split.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");

    // Pieces that straddle, fill and skip whole blocks.
    const auto bytes = Pattern(1000);
    CMd5 pieces;
    size_t at = 0;
    // The pieces sum to 1000. The 1 and 63 together fill the first 64-byte block, the 64 is one
    // whole block, and the 872 covers 13 whole blocks plus 40 bytes.
    for (std::uint32_t n : {1u, 63u, 64u, 872u}) {
        pieces.Append(bytes.data() + at, n);
        at += n;
    }
    ASSERT_EQ(at, bytes.size());
    pieces.Final();
    EXPECT_STREQ(pieces.HexDigest(), "10046f077f2082ac19676b8079f1cb1a");

    // Init starts a fresh message after a Final.
    pieces.Init();
    pieces.Append(bytes.data(), 1000);
    pieces.Final();
    // The same digest as the piecewise run shows that Init leaves nothing behind from the previous
    // message.
    EXPECT_STREQ(pieces.HexDigest(), "10046f077f2082ac19676b8079f1cb1a");
}

TEST(CMd5Test, FileDigestAroundTheReadPiece) {
    const auto bytes = Pattern(1025);
    CMd5 md5;
    // Files of 1024 and 1025 bytes end exactly on a 1024-byte boundary and one byte past it. The
    // empty file must give the same digest as the empty message.
    EXPECT_EQ(md5.FileDigest(WriteFile("md5-1024", {bytes.begin(), bytes.begin() + 1024}).toStdString()),
              "a66351d9c8f941b70a02eaf9c41e69c3");
    EXPECT_EQ(md5.FileDigest(WriteFile("md5-1025", bytes).toStdString()), "ee57403eb3428e1a0be41fad4a70b174");
    EXPECT_EQ(md5.FileDigest(WriteFile("md5-empty", {}).toStdString()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(CMd5Test, MissingFileGivesNoDigest) {
    const std::string path = (testsupport::HomeDir() + "/tmp/no-such-file").toStdString();
    CMd5 md5;
    testing::internal::CaptureStdout();
    const std::string digest = md5.FileDigest(path);
    // A path that can't be opened is reported on standard output and gives an empty digest, not an
    // error.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), path + " can't be opened\n");
    EXPECT_EQ(digest, "");
}
