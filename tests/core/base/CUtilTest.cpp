/*
 * Checks the text and number helpers against fixed inputs: the clock text of a signed microsecond
 * count, hex texts of bytes, number texts, texts of one local time, a five-sample smoothing, the
 * first value of a container, and the data folder. Each test calls one helper and compares its
 * result directly, so the tests share no state.
 */
#include "CUtil.h"
#include "FormatMicroseconds.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <deque>
#include <list>

namespace {

// Hours are never wrapped at 24, and a negative count puts one minus sign before the hours while
// the fields show its magnitude.
TEST(FormatMicrosecondsTest, Table) {
    const struct {
        std::int64_t us;
        const char* text;
    } cases[] = {
        {0, "00:00:00.000000"},
        {3723000004LL, "01:02:03.000004"},
        {59999999, "00:00:59.999999"},
        // Hours run on past a day: a capture that long reads its own clock.
        {86399000000LL, "23:59:59.000000"},
        {86400000000LL, "24:00:00.000000"},
        {90000000000LL, "25:00:00.000000"},
        {176400000001LL, "49:00:00.000001"},
        {360000000000LL + 61000000, "100:01:01.000000"},
        {-90000000000LL, "-25:00:00.000000"},
        {-369, "-00:00:00.000369"},  // began before the capture's 0
        {-61000001, "-00:01:01.000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMicroseconds(c.us), c.text) << c.us;
}

TEST(CUtilTest, HexTexts) {
    const unsigned char three[] = {0x00, 0x7F, 0xAB};
    // A blank follows every byte, the last one too. A zero or negative length, or a null pointer,
    // gives empty text.
    EXPECT_EQ(CUtil::HexString(three, 3), "00 7F AB ");
    EXPECT_EQ(CUtil::HexString(three, 0), "");
    EXPECT_EQ(CUtil::HexString(three, -1), "");
    EXPECT_EQ(CUtil::HexString(nullptr, 3), "");
    // Only the low eight bits are kept: 0x1FA gives FA, and -1 gives FF.
    EXPECT_EQ(CUtil::ByteToHex(0x1FA), "FA");
    EXPECT_EQ(CUtil::ByteToHex(-1), "FF");
    EXPECT_EQ(CUtil::LowerHex(0xA), "0a");
    EXPECT_EQ(CUtil::LowerHex(0x1ABC), "1abc");
}

TEST(CUtilTest, NumberTexts) {
    EXPECT_EQ(CUtil::IntToText(-42), "-42");
    // The expected texts follow the %g layout with six significant digits, so 1234567 rounds to
    // 1.23457e+06 and 0.00001 turns exponential.
    EXPECT_EQ(CUtil::FloatToText(127.5f), "127.5");
    EXPECT_EQ(CUtil::FloatToText(110000.0f), "110000");
    EXPECT_EQ(CUtil::FloatToText(1234567.0f), "1.23457e+06");
    EXPECT_EQ(CUtil::FloatToText(0.0001f), "0.0001");
    EXPECT_EQ(CUtil::FloatToText(0.00001f), "1e-05");
}

TEST(CUtilTest, TimeTextsOfOneLocalTime) {
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 4;
    tm.tm_mday = 6;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    // With tm_isdst at -1, mktime takes the local zone and picks daylight saving itself, so each
    // text gives back the same wall-clock fields. tm_mon 4 is May.
    const std::time_t t = std::mktime(&tm);
    EXPECT_EQ(CUtil::FileTimeString(t), "2024_05_06 07_08_09");
    EXPECT_EQ(CUtil::TimeString(t), "2024-05-06 07:08:09");
    EXPECT_EQ(CUtil::DateTimeString(t), "2024-05-06 07:08:09");
    const std::string clock = CUtil::ClockString();
    // Only the length and the two separators are checked, because the clock moves.
    ASSERT_EQ(clock.size(), 12u);
    EXPECT_EQ(clock[2], ':');
    EXPECT_EQ(clock[8], '.');
}

TEST(CUtilTest, Smooth5) {
    std::vector<int> out;
    // A middle value is the mean of the five samples centred on it: index 2 is (7+3+9+1+5)/5 = 5,
    // and index 3 is 26/5, cut to 5.
    CUtil::Smooth5(std::vector<int>{7, 3, 9, 1, 5, 8}, out, 6);
    EXPECT_EQ(out, (std::vector<int>{6, 5, 5, 5, 5, 6}));

    out.clear();
    CUtil::Smooth5(std::vector<int>{10, 20, 30, 40, 50}, out, 5);
    EXPECT_EQ(out, (std::vector<int>{10, 20, 30, 40, 50}));

    // Appends; n <= 4 copies; never reads beyond the input.
    out.assign({99});
    CUtil::Smooth5(std::vector<int>{1, 2, 3, 4}, out, 4);
    EXPECT_EQ(out, (std::vector<int>{99, 1, 2, 3, 4}));
    out.clear();
    CUtil::Smooth5(std::vector<int>{1, 2, 3}, out, 50);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));

    // Truncation toward zero for negative quotients.
    out.clear();
    CUtil::Smooth5(std::vector<int>{-7, -3, -9, -1, -5, -8}, out, 6);
    EXPECT_EQ(out, (std::vector<int>{-6, -5, -5, -5, -5, -6}));
}

TEST(CUtilTest, FrontValue) {
    // An empty container gives 0.0.
    EXPECT_EQ(CUtil::FrontValue(std::list<double>{}), 0.0);
    EXPECT_EQ(CUtil::FrontValue(std::deque<double>{2.5, 1.0}), 2.5);
}

TEST(CUtilTest, AppDataPathIsTheProgramsFolderUnderTheDataHome) {
    const std::string path = CUtil::AppDataPath();
    EXPECT_EQ(path, (testsupport::HomeDir() + "/data/Vuvaziv").toStdString());
    // Asking for the path also leaves the folder in place on disk.
    EXPECT_TRUE(QDir(QString::fromStdString(path)).exists());
}

}  // namespace
