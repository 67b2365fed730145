/*
 * Checks the Base64 codec in both directions: standard vectors, a 1024-byte record, unpadded text,
 * and hostile input such as short, negative-length, null or out-of-alphabet text. The Decode
 * helper also checks that the count written through the out-parameter equals the returned string's
 * size, so that agreement is checked on every decode it performs.
 */
#include "Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string Decode(const std::string& text, int* n = nullptr) {
    // Starts at -1 so that a decoder which never writes the count fails the check below.
    int count = -1;
    std::string out = Base64Decode(text.data(), static_cast<int>(text.size()), &count);
    EXPECT_EQ(count, static_cast<int>(out.size())) << text;
    if (n) *n = count;
    return out;
}

std::string Encode(const std::string& bytes) {
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

TEST(Base64Test, StandardVectorsBothWays) {
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.plain), c.text);
        // Texts shorter than one four-character group decode to nothing, as the hostile-input test
        // shows. Only the empty vector is skipped here.
        if (std::strlen(c.text) >= 4) {
            EXPECT_EQ(Decode(c.text), c.plain) << c.text;
        }
    }
    std::string all;
    // 256 = 3 × 85 + 1, so the encoding ends in a one-byte group with == padding.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(Decode(Encode(all)), all);
}

TEST(Base64Test, DeviceRecordSizes) {
    std::string record(1024, '\0');
    for (int i = 0; i < 1024; ++i) record[static_cast<size_t>(i)] = static_cast<char>(i * 7 + 3);
    const std::string text = Encode(record);
    // 1024 = 3 × 341 + 1, which gives 342 groups of four characters, 1368 in all. The lone last
    // byte brings two padding characters.
    ASSERT_EQ(text.size(), 1368u);
    EXPECT_EQ(text.substr(1366), "==");
    EXPECT_EQ(Decode(text), record);

    // One stray character behind the padding: 1025 bytes, the record first.
    int n = 0;
    const std::string longer = Decode(text + "A", &n);
    EXPECT_EQ(n, 1025);
    EXPECT_EQ(longer.substr(0, 1024), record);
}

TEST(Base64Test, UnpaddedAndLittleEndianPayload) {
    EXPECT_EQ(Decode("Zm9vYm"), "foo");  // 6 characters: the trailing two are dropped
    const std::string dac = Decode("pAYAAA==");
    ASSERT_EQ(dac.size(), 4u);
    std::int32_t v = 0;
    std::memcpy(&v, dac.data(), 4);
    EXPECT_EQ(v, 1700);
}

TEST(Base64Test, HostileDeviceTextIsSafe) {
    // Shorter than a group: nothing, and no look-behind before the text.
    for (const char* s : {"", "=", "==", "A=", "AB="}) {
        int n = -1;
        EXPECT_EQ(Base64Decode(s, static_cast<int>(std::strlen(s)), &n), "") << s;
        EXPECT_EQ(n, 0) << s;
    }
    EXPECT_EQ(Base64Decode("Zg==", -5, nullptr), "");
    EXPECT_EQ(Base64Decode(nullptr, 4, nullptr), "");
    // Bytes outside the alphabet (also those with the top bit set) count as 0.
    EXPECT_EQ(Decode("\xFF\x80*!"), std::string(3, '\0'));
    EXPECT_EQ(Decode("Zm\xC3\x9F"), Decode("ZmAA"));
}

}  // namespace
