// The window against a scripted boot loader on a pseudo-terminal, for replies
// the simulated device never sends: short records, lone zero bytes, empty
// record replies.

#include "Base64.h"
#include "CarriedImage.h"
#include "PtyPair.h"
#include "RecordingNotice.h"
#include "ZerirovEdaviz.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Plays a boot loader on the master side of a pseudo-terminal: cuts what the
// program writes into frames at each zero byte and answers each through
// `Answer`, which the test may change between steps.
class ScriptedBootLoader {
public:
    using Script = std::function<std::string(const std::string& frame)>;

    explicit ScriptedBootLoader(Script script) : m_pty(0), m_script(std::move(script)) {
        m_thread = std::thread([this] { Loop(); });
    }
    ~ScriptedBootLoader() {
        m_stop = true;
        m_thread.join();
    }
    void SetScript(Script script) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script = std::move(script);
    }
    std::vector<std::string> Frames() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    void Loop() {
        std::string pending;
        while (!m_stop) {
            pollfd p{m_pty.Master(), POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(m_pty.Master(), buf, sizeof buf);
            if (n <= 0) continue;
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\0')) != std::string::npos) {
                const std::string frame = pending.substr(0, end + 1);
                pending.erase(0, end + 1);
                std::string reply;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_frames.push_back(frame);
                    reply = m_script(frame);
                }
                if (!reply.empty()) m_pty.Send(reply);
            }
        }
    }

    testsupport::PtyPair m_pty;
    mutable std::mutex m_mutex;
    Script m_script;
    std::vector<std::string> m_frames;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::string Z(const std::string& s) { return s + '\0'; }

// Identify with a lone zero byte in front (a one-byte frame), record replies
// of `recordBytes` of `record`, and success for every write step.
ScriptedBootLoader::Script BootLoaderScript(const DeviceInfo& record, int recordBytes) {
    return [record, recordBytes](const std::string& frame) -> std::string {
        switch (static_cast<unsigned char>(frame[0])) {
        case 0x09: return std::string(1, '\0') + Z("\x09\x13");
        case 0x26: return Z("& " + Base64Encode(record.Bytes(), recordBytes));
        case 0x22: case 0x23: case 0x24: case 0x27: return Z(std::string{frame[0], ' '});
        default: return {};
        }
    };
}

class PtyDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv(kAllowTestFirmwareVariable, "1", 1); }
    void TearDown() override { ::unsetenv(kAllowTestFirmwareVariable); }

    void Trigger(ZerirovEdaviz& window, const char* action) {
        window.findChild<QToolBar*>("mainToolBar")->actionTriggered(window.findChild<QAction*>(action));
    }
    QString Log(ZerirovEdaviz& window) { return window.findChild<QPlainTextEdit*>("plainTextEdit")->toPlainText(); }

    std::shared_ptr<RecordingNotice> notice = std::make_shared<RecordingNotice>();
};

TEST_F(PtyDeviceTest, ShorterRecordNeverShowsOrLendsAnEarlierOne) {
    DeviceInfo full;
    full.tag = 128;
    DeviceInfo::SetText(full.firewareVersion, "7.7.7.7");
    DeviceInfo::SetText(full.firmwareBuildDate, "2023.03.03");
    const unsigned char serial[9] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
    std::memcpy(full.serialNumber, serial, 9);

    ScriptedBootLoader device(BootLoaderScript(full, DeviceInfo::kSize));
    ZerirovEdaviz window(nullptr, notice);
    Trigger(window, "actionConnect");
    ASSERT_TRUE(notice->boxes.empty());
    EXPECT_EQ(window.findChild<QLabel*>("label_state")->text(), "Current is Boot Mode.")
        << "a one-byte frame before the reply does not hide it";
    EXPECT_TRUE(Log(window).startsWith("Current Info:\nFireware Version: 7.7.7.7\nFireware BuildDate: 2023.03.03\n"));

    // The same port now answers with the first 120 bytes of another record:
    // its serial number arrives, but a cut record lends no identity.
    DeviceInfo shortRecord;
    DeviceInfo::SetText(shortRecord.firmwareBuildDate, "2025.01.01");
    std::memcpy(shortRecord.serialNumber, serial, 9);
    device.SetScript(BootLoaderScript(shortRecord, 120));
    Trigger(window, "actionDisconnect");
    Trigger(window, "actionConnect");
    EXPECT_TRUE(Log(window).startsWith("Current Info:\nFireware Version: \nFireware BuildDate: 2025.01.01\n"))
        << Log(window).toStdString();

    // Update: the record written keeps nothing of the earlier device's.
    window.findChild<QPushButton*>("pushButton")->click();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (notice->boxes.empty() && std::chrono::steady_clock::now() < end) {
        window.TimeOut();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(notice->boxes.size(), 1u);
    EXPECT_EQ(notice->boxes[0].second, "update success.");
    std::string written;
    for (const std::string& f : device.Frames()) {
        if (static_cast<unsigned char>(f[0]) == 0x27)
            written = Base64Decode(f.data() + 1, static_cast<int>(f.size()) - 2, nullptr);
    }
    ASSERT_EQ(written.size(), 1024u);
    DeviceInfo record;
    record.Assign(written.data(), written.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.serialNumber), 16), std::string(16, '\0'));
    EXPECT_EQ(DeviceInfo::Text(record.firmwareBuildDate), "2024.08.04");
}

TEST_F(PtyDeviceTest, RecordRepliesWithoutARecord) {
    // "&" alone (a two-byte frame) is no record reply; "& " with no text is
    // one without data: only the carried image's lines appear.
    ScriptedBootLoader device([](const std::string& frame) -> std::string {
        switch (static_cast<unsigned char>(frame[0])) {
        case 0x09: return Z("\x09\x13");
        case 0x26: return Z("&") + Z("& ");
        default: return {};
        }
    });
    ZerirovEdaviz window(nullptr, notice);
    Trigger(window, "actionConnect");
    EXPECT_EQ(Log(window), "\n\nNew Info:\nFireware Version: 20240804\nFireware BuildDate: 2024.08.04\n");

    // No reply at all: the log box stays empty.
    device.SetScript([](const std::string& frame) -> std::string {
        return static_cast<unsigned char>(frame[0]) == 0x09 ? Z("\x09\x13") : std::string();
    });
    Trigger(window, "actionDisconnect");
    Trigger(window, "actionConnect");
    EXPECT_TRUE(Log(window).isEmpty());
}

}  // namespace
