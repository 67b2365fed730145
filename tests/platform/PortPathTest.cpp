/*
 * Checks ResolvePortPath, which maps a COM name to the folder named by SNIFFER_PORT_DIR, or to
 * /dev/ttyACM with the same number when the variable is unset. A path is kept as it is, and any
 * other name gives an empty string. The fixture restores the variable afterwards.
 */
#include "PortPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PortPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("SNIFFER_PORT_DIR")) saved_ = old, had_ = true;
    }
    void TearDown() override {
        if (had_) ::setenv("SNIFFER_PORT_DIR", saved_.c_str(), 1);
        else ::unsetenv("SNIFFER_PORT_DIR");
    }
    std::string saved_;
    bool had_ = false;
};

struct Case {
    const char* name;
    const char* withDir;     // resolved with SNIFFER_PORT_DIR=/ports
    const char* withoutDir;  // resolved without it
};

TEST_F(PortPathTest, ResolvesComNamesAndRejectsOthers) {
    const Case cases[] = {
        {"\\\\.\\\\COM7", "/ports/COM7", "/dev/ttyACM7"},  // the name as the programs format it
        {"\\\\.\\COM0", "/ports/COM0", "/dev/ttyACM0"},
        {"COM99", "/ports/COM99", "/dev/ttyACM99"},
        {"/dev/pts/4", "/dev/pts/4", "/dev/pts/4"},        // a path is taken as it is
        {"\\\\.\\\\COM", "", ""},
        {"\\\\.\\\\COMx1", "", ""},
        {"\\\\.\\\\LPT1", "", ""},
        {"COM1/../../etc/passwd", "", ""},
        {"", "", ""},
    };
    // Each name is resolved with the variable set to /ports and again with it unset, matching the
    // two expected columns.
    for (const Case& c : cases) {
        ::setenv("SNIFFER_PORT_DIR", "/ports", 1);
        EXPECT_EQ(ResolvePortPath(c.name), c.withDir) << c.name;
        ::unsetenv("SNIFFER_PORT_DIR");
        EXPECT_EQ(ResolvePortPath(c.name), c.withoutDir) << c.name;
    }
}

TEST_F(PortPathTest, PortDirWithTrailingSlash) {
    ::setenv("SNIFFER_PORT_DIR", "/tmp/p/", 1);
    // A trailing slash on the folder is not doubled.
    EXPECT_EQ(ResolvePortPath("\\\\.\\\\COM12"), "/tmp/p/COM12");
}

}  // namespace
