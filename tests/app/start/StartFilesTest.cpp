// The files the program reads by name at start may be anything the user (or
// an accident) put under those names: a folder, a named pipe, a link to a
// device, a huge file. The main window is still made at once, and what could
// not be read is told once.

#include "AppParams.h"
#include "CUtil.h"
#include "LogFile.h"
#include "MainWindow.h"
#include "ProcessLog.h"
#include "RecordingServices.h"
#include "ScopedFifo.h"
#include "ScopedParams.h"
#include "SettingsFile.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using testsupport::LogText;

}  // namespace

TEST(StartFilesTest, SettingsThatCantBeReadStartTheWindowWithTheDefaultsAndOneLogLine) {
    enum class Kind { Folder, Pipe, DeviceLink, Oversized };
    const struct {
        const char* name;
        Kind kind;
        const char* why;
    } cases[] = {
        {"folder", Kind::Folder, "it is a folder"},
        {"named pipe", Kind::Pipe, "it is a named pipe"},
        {"link to /dev/zero", Kind::DeviceLink, "it is a device"},
        {"oversized file", Kind::Oversized, "it holds more than 1048576 bytes"},
    };
    const std::string path = CUtil::AppDataPath() + "/setting.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedParams guard;
        SettingsFile::Release();
        AppParams::Instance()->m_dac_value = 5;
        ::unlink(path.c_str());
        std::unique_ptr<testsupport::ScopedFifo> pipe;
        switch (c.kind) {
            case Kind::Folder: ASSERT_EQ(0, ::mkdir(path.c_str(), 0700)); break;
            case Kind::Pipe: pipe = std::make_unique<testsupport::ScopedFifo>(path); break;
            case Kind::DeviceLink: ASSERT_EQ(0, ::symlink("/dev/zero", path.c_str())); break;
            case Kind::Oversized:
                std::ofstream(path, std::ios::binary) << std::string(SettingsFile::kMaxFileBytes + 1, ' ');
                break;
        }

        const size_t mark = LogText().size();
        auto services = std::make_shared<RecordingServices>();
        {
            MainWindow window(nullptr, services);
            window.show();
            EXPECT_TRUE(window.isVisible());
            const AppParams* p = AppParams::Instance();
            EXPECT_EQ(p->params_ver, AppParams::kCurrentVersion);
            EXPECT_EQ(p->m_dac_value.load(), 1700);
            EXPECT_EQ(p->m_window_time, 15);
            const std::string lines = LogText().substr(mark);
            EXPECT_EQ(testsupport::Occurrences(lines, "Can't read " + path + ": " + c.why + "; the defaults are used.\r\n"),
                      1)
                << lines;
            EXPECT_EQ(testsupport::Occurrences(lines, "\r\n"), 1) << lines;
            EXPECT_TRUE(services->messages.empty());
        }
        if (pipe) {
            EXPECT_FALSE(pipe->WasOpened());
        }

        if (c.kind == Kind::Folder) {
            ::rmdir(path.c_str());
        } else if (pipe) {
            pipe.reset();
        } else {
            ::unlink(path.c_str());
        }
    }
}

// The update offer downloads the version file into the data folder at every
// start: a pipe under its name is told as a file that can't be saved, as a
// folder there is, instead of holding the start until a reader comes.
TEST(StartFilesTest, APipeAtTheVersionFilesNameIsToldNotWaitedOn) {
    testsupport::ScopedParams guard;
    SettingsFile::Release();
    const std::string path = CUtil::AppDataPath() + "/version_setup.txt";
    ::unlink(path.c_str());
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    // Held, so that a start that opens the pipe for writing does not wait:
    // what it wrote would be read here.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    auto services = std::make_shared<RecordingServices>();
    {
        MainWindow window(nullptr, services);
        window.show();
        EXPECT_TRUE(window.isVisible());
    }
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, "Error");
    EXPECT_EQ(services->messages[0].text,
              "Unable to save the file " + QString::fromStdString(path) + ": it is a named pipe.");
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "no writer came";
    ::close(reader);
    struct stat info {};
    ASSERT_EQ(0, ::lstat(path.c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
    ::unlink(path.c_str());
}
