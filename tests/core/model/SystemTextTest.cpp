#include "SystemText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemText, EightBitTextsBecomeQStrings)
{
    struct Case {
        std::string bytes;
        QString text;
    };
    const QString emDash(QChar(0x2014));
    const QString bad(QChar(0xFFFD));
    const Case cases[] = {
        {"", QString()},
        {"Control Error ", QStringLiteral("Control Error ")},
        {"Data Stream \xA1\xAA Auxiliary", QStringLiteral("Data Stream ") + emDash + QStringLiteral(" Auxiliary")},
        {"\xA1\xAA\xA1\xAA", emDash + emDash},
        // Valid UTF-8 stays what it says, including a sequence whose
        // continuation bytes happen to be A1 AA.
        {"\xE2\x80\x94", emDash},
        {"\xE2\xA1\xAA", QString(QChar(0x286A))},
        {"\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},
        // Anything else is a replacement character per byte, never a read
        // past the end.
        {"\xA1", bad},
        {"x\xA1", QStringLiteral("x") + bad},
        {"\xAA\xA1", bad + bad},
        {"\xE2\x80", bad + bad},
        {"\xC0\xAF", bad + bad},
        {"\xED\xA0\x80", bad + bad + bad},
        {"\xFF", bad},
        {std::string("a\0b", 3), QString::fromUtf8("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, SystemTextToQString(c.bytes)) << c.bytes;
    }
}

TEST(SystemText, EmDashGoesBackToItsTwoBytes)
{
    const std::string bytes = "Data Stream \xA1\xAA \xC3\xA9";
    const QString text = SystemTextToQString(bytes);
    EXPECT_EQ(QString::fromUtf8("Data Stream \xE2\x80\x94 \xC3\xA9"), text);
    EXPECT_EQ(bytes, QStringToSystemText(text));
    EXPECT_EQ("", QStringToSystemText(QString()));
}

TEST(SystemText, CutsFallBetweenCharacters)
{
    struct Case {
        std::string text;
        size_t maxBytes;
        size_t kept;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abc", 2, 2},
        {"a\xA1\xAA", 2, 1},                // not within the em dash
        {"\xA1\xAA\xA1\xAA\xA1\xAA", 5, 4},  // nor in a run of them
        {"x\xC3\xA9", 2, 1},                // nor within a UTF-8 sequence
        {"\xF0\x9F\x94\x8By", 3, 0},
        {"\xF0\x9F\x94\x8By", 4, 4},
        {"\xFF\xAA\xA1", 2, 2},             // stray bytes are characters of their own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kept, SystemTextCut(c.text, c.maxBytes)) << c.text << " " << c.maxBytes;
    }
}

}  // namespace
