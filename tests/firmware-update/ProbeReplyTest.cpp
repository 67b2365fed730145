/*
 * Checks ClassifyProbeReplies over lists of received frames. One-byte frames are skipped. The
 * first frame with 0x13 after 0x09, or with 0x11 after any first byte, decides the verdict; other
 * frames leave it None.
 */
#include "ProbeReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DataList Frames(const std::vector<std::string>& frames) {
    DataList out;
    for (const std::string& f : frames) {
        // Each Data is sized exactly to the frame, including its terminating zero, and its length
        // is set to match.
        auto d = std::make_shared<Data>(static_cast<int>(f.size()));
        std::copy(f.begin(), f.end(), d->Bytes());
        d->length = static_cast<int>(f.size());
        out.push_back(d);
    }
    return out;
}

// Turns each int into one char, so zero bytes can sit inside the string.
std::string F(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(ProbeReplyTest, FirstIdentifyingFrameDecides) {
    struct Case {
        const char* name;
        std::vector<std::string> frames;
        ProbeVerdict verdict;
    };
    const Case cases[] = {
        {"no reply", {}, ProbeVerdict::None},
        {"boot loader", {F({0x09, 0x13, 0})}, ProbeVerdict::BootLoader},
        {"control port with its number", {F({0x09, 0x11, '9', '0', '1', 0})}, ProbeVerdict::Normal},
        {"control role whatever the first byte", {F({0x26, 0x11, 0})}, ProbeVerdict::Normal},
        {"boot role needs the Identify code", {F({0x26, 0x13, 0})}, ProbeVerdict::None},
        {"data ports identify nothing", {F({0x09, 0x10, 0}), F({0x09, 0x12, 0})}, ProbeVerdict::None},
        {"one-byte frames are skipped", {F({0}), F({0x09, 0x13, 0})}, ProbeVerdict::BootLoader},
        {"first of two decides (boot)", {F({0x09, 0x13, 0}), F({0x09, 0x11, 0})}, ProbeVerdict::BootLoader},
        {"first of two decides (normal)", {F({0x09, 0x11, 0}), F({0x09, 0x13, 0})}, ProbeVerdict::Normal},
        {"noise before the reply", {F({0x07, 0x20, 0}), F({0x09, 0x11, 0})}, ProbeVerdict::Normal},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyProbeReplies(Frames(c.frames)), c.verdict) << c.name;
}

}  // namespace
