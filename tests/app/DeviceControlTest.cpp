// The main window against the simulated device over pseudo-terminals: the
// search, the frames of a connect, the tick's keep-alive, the firmware
// check, failed searches and closing while connected.

#include "AppParams.h"
#include "Base64.h"
#include "FirmwareImage.h"
#include "LogFile.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "ProcessLog.h"
#include "QSerialThread.h"
#include "RecordingServices.h"
#include "ScopedParams.h"
#include "SimBench.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <memory>

namespace {

using testsupport::LogText;

// Reads the four bytes at `offset` as a little-endian value, taking the highest byte first: 01 02
// 03 04 gives 0x04030201. bytes.at throws when fewer than four bytes remain.
uint32_t U32At(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(offset + static_cast<size_t>(i)));
    return v;
}

// True when nobody holds the port: it opens (and is closed again).
bool PortIsFree(const std::string& name) {
    QSerialThread port;
    // Opened at the window's own baud rate; a port the window or another program still holds does
    // not open.
    const bool opened = port.Open("\\\\.\\\\" + name, MainWindow::kBaud, 1, false);
    // Closed at once, so the check itself leaves the port free for the next one.
    port.Close();
    return opened;
}

// The enabled and checked states of Connect, Disconnect, Start and Stop, compared field by field
// against the expected set.
struct ActionStates {
    bool connectEnabled, connectOn, disconnectEnabled, startEnabled, startOn, stopEnabled;
    bool operator==(const ActionStates& o) const {
        return connectEnabled == o.connectEnabled && connectOn == o.connectOn &&
               disconnectEnabled == o.disconnectEnabled && startEnabled == o.startEnabled &&
               startOn == o.startOn && stopEnabled == o.stopEnabled;
    }
};

ActionStates StatesOf(const Ui_MainWindow& ui) {
    return {ui.actionConnect->isEnabled(), ui.actionConnect->isChecked(), ui.actionDisconnect->isEnabled(),
            ui.actionStart->isEnabled(),   ui.actionStart->isChecked(),   ui.actionStop->isEnabled()};
}

// Only Connect is usable: the window before a connect and after a disconnect.
const ActionStates kDisconnected{true, false, false, false, false, false};
// Connected and capturing: Connect and Start stay checked but disabled, while Disconnect and Stop
// are enabled.
const ActionStates kAcquiring{false, true, true, false, true, true};

class DeviceControlTest : public ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

protected:
    // The simulated device starts before the window is built, so the window's search can find its
    // ports. Each call replaces the bench, the recording services and the window.
    void Open(SimOptions options = SimOptions()) {
        bench = std::make_unique<SimBench>(options);
        ASSERT_TRUE(bench->Started());
        services = std::make_shared<RecordingServices>();
        window = std::make_unique<MainWindow>(nullptr, services);
        // `ui` points into the window's form and is valid only while `window` lives.
        ui = Probe().Form();
    }
    void TearDown() override {
        // The window goes first, so it lets go of its ports before the device behind them is
        // stopped.
        window.reset();
        bench.reset();
    }

    std::unique_ptr<SimBench> bench;
    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<MainWindow> window;
    // A fresh probe over the current window on each call, so a probe never outlives a window that
    // was replaced.
    MainWindowProbe Probe() const { return MainWindowProbe(*window); }
    Ui_MainWindow* ui = nullptr;
};

TEST_F(DeviceControlTest, ConnectSendsItsFramesThenKeepAliveAndPacketRateEveryTick) {
    Open();
    // trigger() runs the search and the connect before it returns, so acquiring can be asserted
    // straight away.
    ui->actionConnect->trigger();
    ASSERT_TRUE(Probe().IsAcquiring());
    EXPECT_TRUE(services->messages.empty());
    // The simulator's ports: ASK data on COM3, control on COM4, FSK data on COM5.
    EXPECT_EQ("\\\\.\\\\COM3", Probe().AskPortName());
    EXPECT_EQ("\\\\.\\\\COM4", Probe().ControlPortName());
    EXPECT_EQ("\\\\.\\\\COM5", Probe().FskPortName());
    // The default device's control number is not above 900, so no dump headers are asked for.
    EXPECT_FALSE(Probe().DumpHeader());
    EXPECT_TRUE(StatesOf(*ui) == kAcquiring);
    // The whole record came over, byte for byte.
    const DeviceInfo device = bench->Device().Info();
    // memcmp over the full record size compares every byte, including fields the window never
    // shows.
    EXPECT_EQ(0, std::memcmp(device.Bytes(), AppParams::Instance()->m_device_info.Bytes(), DeviceInfo::kSize));
    EXPECT_EQ("2024.08.04", DeviceInfo::Text(AppParams::Instance()->m_device_info.firmwareBuildDate));

    // Two keep-alives (0x08) mean at least one whole tick has followed the connect frames.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto frames = bench->ControlFrames();
            return std::count(frames.begin(), frames.end(), Bytes({0x08, 0})) >= 2;
        },
        3000));
    const std::vector<Frame> frames = bench->ControlFrames();
    ASSERT_GE(frames.size(), 7u);
    // The connect sequence in order: StopCapture (0x07), a 0x09 frame, StopCapture again, the
    // device-record request (0x26), StartCapture (0x05), the firmware check (0x24), then the saved
    // DAC level (0x29).
    EXPECT_EQ(Bytes({0x07, 0}), frames[0]);
    EXPECT_EQ(Bytes({0x09, 0}), frames[1]);
    EXPECT_EQ(Bytes({0x07, 0}), frames[2]);
    EXPECT_EQ(Bytes({0x26, 0}), frames[3]);
    EXPECT_EQ(Bytes({0x05, 0}), frames[4]);
    ASSERT_EQ(18u, frames[5].size());
    EXPECT_EQ(0x24, frames[5][0]);
    // After the 0x24 byte come 16 Base64 characters, which decode to 12 bytes: flash base, image
    // size and stored sum, each read by U32At.
    const std::string check = Base64Decode(reinterpret_cast<const char*>(frames[5].data() + 1), 16, nullptr);
    ASSERT_EQ(12u, check.size());
    EXPECT_EQ(FirmwareImage::kFlashBase, U32At(check, 0));
    EXPECT_EQ(FirmwareImage::Carried().Size(), U32At(check, 4));
    EXPECT_EQ(FirmwareImage::Carried().StoredSum(), U32At(check, 8));
    EXPECT_EQ(TextFrame(0x29, "pAYAAA=="), frames[6]);  // the saved level 1700

    // Then every tick: keep-alive and packet rate, DAC levels in between.
    std::vector<Frame> ticks;
    // Everything after the seven connect frames, leaving out the DAC-level (0x29) frames that may
    // fall between ticks.
    for (size_t i = 7; i < frames.size(); ++i) {
        if (frames[i][0] != 0x29) ticks.push_back(frames[i]);
    }
    ASSERT_GE(ticks.size(), 3u);
    // Ticks are checked in pairs, keep-alive then packet rate; a lone keep-alive at the end, from
    // a tick still on its way, is not checked.
    for (size_t i = 0; i + 1 < ticks.size(); i += 2) {
        EXPECT_EQ(Bytes({0x08, 0}), ticks[i]);
        ASSERT_EQ(3u, ticks[i + 1].size());
        EXPECT_EQ(0x31, ticks[i + 1][0]);
        // The packet-rate value is a multiple of 3 from 3 to 30, such as 3, 6 or 30, never 0 or
        // 31.
        EXPECT_EQ(0, ticks[i + 1][1] % 3);
        EXPECT_GE(ticks[i + 1][1], 3);
        EXPECT_LE(ticks[i + 1][1], 30);
    }

    // Disconnect stops, then says goodbye, and the window is as new.
    const size_t before = bench->ControlFrames().size();
    ui->actionDisconnect->trigger();
    // The device reads its port on its own thread: wait for the goodbye.
    PumpUntil([&] {
        const std::vector<Frame> frames = bench->ControlFrames();
        // At least two new frames, and the goodbye (0x03) last: a StopCapture and then the
        // goodbye.
        return frames.size() >= before + 2 && frames.back() == Bytes({0x03, 0});
    }, 2000);
    const std::vector<Frame> after = bench->ControlFrames();
    ASSERT_GE(after.size(), before + 2);
    EXPECT_EQ(Bytes({0x03, 0}), after.back());
    EXPECT_EQ(Bytes({0x07, 0}), after[after.size() - 2]);
    EXPECT_FALSE(Probe().IsAcquiring());
    EXPECT_FALSE(Probe().HasControlPort());
    EXPECT_FALSE(window->IsRunning());
    EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
    // Each of the three ports has to open again, so the window released all of them.
    for (const char* port : {"COM3", "COM4", "COM5"}) EXPECT_TRUE(PortIsFree(port)) << port;
}

TEST_F(DeviceControlTest, LockedDacLevelIsNotSentAtStart) {
    Open();
    // With the level locked, the saved DAC level stays out of the connect sequence.
    AppParams::Instance()->m_dac_locked = 1;
    AppParams::Instance()->m_dac_manual = 1;  // no automatic levels either
    ui->actionConnect->trigger();
    ASSERT_TRUE(Probe().IsAcquiring());
    // A keep-alive means the connect sequence has finished, so any 0x29 it sent would already be
    // among the frames.
    ASSERT_TRUE(PumpUntil([&] { return FramesFrom(bench->ControlFrames(), Bytes({0x08, 0})).size() > 0; }, 2000));
    for (const Frame& frame : bench->ControlFrames()) EXPECT_NE(0x29, frame[0]);
}

// A DAC level from a hostile settings file reaches the device clamped to
// the slider's range. (The window releases the settings when it goes.)
TEST_F(DeviceControlTest, SavedDacLevelIsClampedWhereItIsSent) {
    const struct {
        int saved;
        uint32_t sent;
    } cases[] = {{2147483647, 2700}, {-1, 1100}};
    for (const auto& c : cases) {
        Open();
        AppParams* params = AppParams::Instance();
        params->m_dac_value = c.saved;
        params->m_dac_locked = 0;
        params->m_dac_manual = 1;  // only the start sends a level
        ui->actionConnect->trigger();
        ASSERT_TRUE(Probe().IsAcquiring());
        // The expected frame carries the level as four little-endian bytes in Base64: 2700 is
        // 0x0A8C, giving 8C 0A 00 00.
        const uint8_t le[4] = {static_cast<uint8_t>(c.sent), static_cast<uint8_t>(c.sent >> 8), 0, 0};
        const Frame expected = TextFrame(0x29, Base64Encode(le, 4));
        ASSERT_TRUE(PumpUntil([&] { return FramesFrom(bench->ControlFrames(), expected).size() > 0; }, 2000))
            << c.saved;
        // The simulated device must have taken the clamped value, not only received a frame.
        EXPECT_EQ(static_cast<int>(c.sent), bench->Device().DacLevel());
        // TearDown between cases drops this case's window and bench before the next Open; gtest
        // calls it again after the test, and resetting empty pointers then does nothing.
        TearDown();
    }
}

TEST_F(DeviceControlTest, ControlNumberAbove900AsksForDumpHeaders) {
    struct Case {
        int number;
        bool dumpHeader;
    };
    // 901 and 900 sit on either side of the boundary: only a number above 900 asks for dump
    // headers.
    for (const Case c : {Case{901, true}, Case{900, false}}) {
        SCOPED_TRACE(c.number);
        window.reset();
        bench.reset();
        SimOptions options;
        options.controlNumber = c.number;
        Open(options);
        // DevConnect is called directly rather than through the Connect action.
        window->DevConnect();
        EXPECT_TRUE(Probe().IsFound());
        EXPECT_EQ(c.dumpHeader, Probe().DumpHeader());
    }
}

TEST_F(DeviceControlTest, OtherBuildDateStopsDisconnectsAndThenWarns) {
    SimOptions options;
    options.buildDate = "2023.01.01";
    Open(options);
    std::vector<Frame> framesAtBox;
    // The hook copies the control frames at the moment the box is shown, so the checks below see
    // what had been sent before the warning.
    services->onMessage = [&] { framesAtBox = bench->ControlFrames(); };
    ui->actionConnect->trigger();
    // The warning may come after trigger() has returned, so the event loop is pumped until it
    // appears.
    ASSERT_TRUE(PumpUntil([&] { return !services->messages.empty(); }, 3000));

    ASSERT_EQ(1u, services->messages.size());
    EXPECT_EQ(ShellServices::Box::Warning, services->messages[0].kind);
    EXPECT_EQ("Error", services->messages[0].title);
    EXPECT_EQ("Fireware is incompatible, Please UpdateFireware under sniffer menu.", services->messages[0].text);
    ASSERT_GE(framesAtBox.size(), 2u);
    // The last two frames at the box: StopCapture and then the goodbye.
    EXPECT_EQ(Bytes({0x07, 0}), framesAtBox[framesAtBox.size() - 2]);
    EXPECT_EQ(Bytes({0x03, 0}), framesAtBox.back());
    EXPECT_FALSE(Probe().IsAcquiring());
    EXPECT_FALSE(Probe().HasControlPort());
    EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
}

// A device record that does not come (no reply, an error status) is asked
// for once more, then told as unread; the build date is then not judged, so
// the device stays connected and acquiring.
TEST_F(DeviceControlTest, UnreadDeviceRecordIsToldAndTheDeviceStaysConnected) {
    struct Case {
        const char* name;
        bool noReply;
    };
    for (const Case c : {Case{"no reply", true}, Case{"error status", false}}) {
        SCOPED_TRACE(c.name);
        window.reset();
        bench.reset();
        SimOptions options;
        (c.noReply ? options.faults.noReply : options.faults.errorStatus).insert(0x26);
        Open(options);
        // The log's length before the connect, so only this case's lines are searched.
        const size_t mark = LogText().size();
        ui->actionConnect->trigger();
        ASSERT_TRUE(Probe().IsAcquiring());
        // Two keep-alives: the tick has handled the firmware check's reply.
        ASSERT_TRUE(PumpUntil(
            [&] {
                const auto frames = bench->ControlFrames();
                // Ends early if acquiring stops, so a wrong disconnect fails on the checks below
                // instead of running out the 3 s.
                return !Probe().IsAcquiring() || std::count(frames.begin(), frames.end(), Bytes({0x08, 0})) >= 2;
            },
            3000));
        // One more pass lets a box queued by that tick appear before the messages are counted.
        QCoreApplication::processEvents();
        const auto frames = bench->ControlFrames();
        // Exactly two requests: the first and its one retry.
        EXPECT_EQ(2, std::count(frames.begin(), frames.end(), Bytes({0x26, 0})));
        EXPECT_TRUE(Probe().IsAcquiring());
        EXPECT_TRUE(Probe().HasControlPort());
        EXPECT_TRUE(StatesOf(*ui) == kAcquiring);
        for (const auto& m : services->messages) {
            EXPECT_FALSE(m.text.contains("incompatible")) << m.text.toStdString();
        }
        ASSERT_EQ(1u, services->messages.size());
        EXPECT_EQ(ShellServices::Box::Warning, services->messages[0].kind);
        EXPECT_EQ("Waring", services->messages[0].title);
        EXPECT_EQ("The device information could not be read.", services->messages[0].text);
        EXPECT_NE(std::string::npos,
                  LogText().find("device information not read from \\\\.\\\\COM4", mark))
            << LogText().substr(mark);
        ui->actionDisconnect->trigger();
        // Disconnecting afterwards adds no box.
        EXPECT_EQ(1u, services->messages.size());
    }
}

TEST_F(DeviceControlTest, IncompleteOrGarbledDevicesAreNotFoundAndLeaveNoPortOpen) {
    struct Case {
        const char* name;
        SimFaults faults;
        const char* heldPort;  // held by another program during the search
        const char* logLine;   // why, in the process log
    };
    SimFaults missingFsk;
    // Only the FSK data port is missing; the control and ASK ports are there.
    missingFsk.missingPort = static_cast<int>(SimPort::Fsk);
    SimFaults garbled;
    garbled.garbleReplies = true;
    for (const Case& c :
         {Case{"only control and ASK", missingFsk, nullptr, "device search: no FSK data port found\r\n"},
          Case{"garbled replies", garbled, nullptr, "device search: no ASK data, control, FSK data port found\r\n"},
          Case{"control port in use", SimFaults(), "COM4",
               "device search: no control port found; in use by another program: \\\\.\\\\COM4\r\n"}}) {
        SCOPED_TRACE(c.name);
        window.reset();
        bench.reset();
        SimOptions options;
        options.faults = c.faults;
        Open(options);
        std::unique_ptr<QSerialThread> other;
        // Holding a port here makes the search find it busy, and the log names it.
        if (c.heldPort) {
            other = std::make_unique<QSerialThread>();
            ASSERT_TRUE(other->Open(std::string("\\\\.\\\\") + c.heldPort, MainWindow::kBaud, 1, false));
        }
        const size_t mark = LogText().size();
        ui->actionConnect->trigger();
        // The other holder closes once the search is over, so the free-port checks test the window
        // alone.
        if (other) other->Close();
        EXPECT_NE(std::string::npos, LogText().find(c.logLine, mark)) << LogText().substr(mark);
        ASSERT_EQ(1u, services->messages.size());
        EXPECT_EQ(ShellServices::Box::Critical, services->messages[0].kind);
        EXPECT_EQ("critical", services->messages[0].title);
        EXPECT_EQ("Not found Sniffer Device.", services->messages[0].text);
        EXPECT_FALSE(Probe().HasControlPort());
        EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
        // COM5 is not checked, since in the missing-FSK case there is no FSK port.
        for (const char* port : {"COM3", "COM4"}) EXPECT_TRUE(PortIsFree(port)) << port;
    }
}

TEST_F(DeviceControlTest, SecondControlPortReplacesTheFirst) {
    SimOptions options;
    // Index 0 is the ASK port, 1 the control port and 2 the FSK port, so this device's control
    // port is COM2.
    options.comNumbers[0] = 3;
    options.comNumbers[1] = 2;
    options.comNumbers[2] = 4;
    Open(options);
    // Another device whose control port comes first in the search and whose
    // data ports come after the first device's.
    SimOptions otherOptions;
    otherOptions.portDir = bench->PortDir();
    // This device's control port, COM1, comes before COM2 in the search, and its data ports COM20
    // and COM21 come after the first device's.
    otherOptions.comNumbers[0] = 20;
    otherOptions.comNumbers[1] = 1;
    otherOptions.comNumbers[2] = 21;
    SimDevice other(otherOptions);
    std::string error;
    ASSERT_TRUE(other.Start(&error)) << error;

    window->DevConnect();
    ASSERT_TRUE(Probe().IsAcquiring());
    // The window ends on COM2; COM1, found first, has been closed again.
    EXPECT_EQ("\\\\.\\\\COM2", Probe().ControlPortName());
    EXPECT_TRUE(PortIsFree("COM1"));
    EXPECT_FALSE(PortIsFree("COM2"));
    // The window is dropped before the second device stops, so none of its ports is held then;
    // TearDown finds the window already gone.
    window.reset();
    other.Stop();
}

TEST_F(DeviceControlTest, BootLoaderAnswerAsksForTheFirmwareUpdate) {
    SimOptions options;
    options.bootLoader = true;
    Open(options);
    ui->actionConnect->trigger();
    // The box comes while trigger() runs, so it can be counted straight away.
    ASSERT_EQ(1u, services->messages.size());
    EXPECT_EQ(ShellServices::Box::Warning, services->messages[0].kind);
    EXPECT_EQ("information", services->messages[0].title);
    EXPECT_EQ("Device is in boot mode, Please UpdateFireware under sniffer menu.", services->messages[0].text);
    EXPECT_TRUE(Probe().BootLoaderSeen());
    EXPECT_FALSE(Probe().HasControlPort());
    // Connect keeps the check its trigger gave it.
    EXPECT_TRUE(ui->actionConnect->isEnabled());
    EXPECT_TRUE(ui->actionConnect->isChecked());
    EXPECT_FALSE(ui->actionDisconnect->isEnabled());
}

TEST_F(DeviceControlTest, ClosingWhileAcquiringStopsAndDisconnectsInOrder) {
    Open();
    window->show();
    ui->actionConnect->trigger();
    ASSERT_TRUE(Probe().IsAcquiring());
    const size_t mark = LogText().size();
    // close() is accepted while acquiring.
    EXPECT_TRUE(window->close());

    const std::string log = LogText().substr(mark);
    size_t at = 0;
    // Ten DevStop steps and then six DevDisconnect steps, each searched from the previous hit, so
    // they must appear in that order.
    for (int i = 1; i <= 10; ++i) {
        at = log.find("DevStop " + std::to_string(i) + "\r\n", at);
        ASSERT_NE(std::string::npos, at) << "DevStop " << i;
    }
    for (int i = 1; i <= 6; ++i) {
        at = log.find("DevDisconnect " + std::to_string(i) + "\r\n", at);
        ASSERT_NE(std::string::npos, at) << "DevDisconnect " << i;
    }
    // The goodbye (0x03) is the last frame the device received.
    EXPECT_EQ(Bytes({0x03, 0}), bench->ControlFrames().back());
    EXPECT_FALSE(window->IsRunning());
    for (const char* port : {"COM3", "COM4", "COM5"}) EXPECT_TRUE(PortIsFree(port)) << port;
}

TEST_F(DeviceControlTest, ClosingWhileConnectedButIdleSendsNoDisconnectYetFreesThePorts) {
    Open();
    window->show();
    ui->actionConnect->trigger();
    // Stop leaves the device connected but idle.
    ui->actionStop->trigger();
    ASSERT_FALSE(Probe().IsAcquiring());
    EXPECT_TRUE(ui->actionStart->isEnabled());
    EXPECT_FALSE(ui->actionStop->isEnabled());
    EXPECT_FALSE(window->IsRunning());

    // Start again: the loops and the tick come back.
    ui->actionStart->trigger();
    ASSERT_TRUE(Probe().IsAcquiring());
    EXPECT_TRUE(window->IsRunning());
    const size_t mark = bench->ControlFrames().size();
    // More than two new frames show that the tick runs again after the restart.
    ASSERT_TRUE(PumpUntil([&] { return bench->ControlFrames().size() > mark + 2; }, 2000));
    ui->actionStop->trigger();

    // The firmware update program needs the port: refused while it is open.
    ui->actionUpdate_Fireware->trigger();
    ASSERT_EQ(1u, services->messages.size());
    EXPECT_EQ("Please Disconnect First.", services->messages[0].text);
    // No program was started.
    EXPECT_TRUE(services->programs.isEmpty());

    EXPECT_TRUE(window->close());
    // Every frame of the session is scanned, so no goodbye at any point is allowed.
    for (const Frame& frame : bench->ControlFrames()) EXPECT_NE(Bytes({0x03, 0}), frame);
    EXPECT_FALSE(window->IsRunning());
    EXPECT_FALSE(Probe().HasControlPort());
    for (const char* port : {"COM3", "COM4", "COM5"}) EXPECT_TRUE(PortIsFree(port)) << port;
}

TEST_F(DeviceControlTest, UnacknowledgedStartStaysConnectedAndIdle) {
    SimOptions options;
    // The device never answers StartCapture (0x05).
    options.faults.noReply.insert(0x05);
    Open(options);
    ui->actionConnect->trigger();
    EXPECT_TRUE(Probe().IsFound());
    EXPECT_FALSE(Probe().IsAcquiring());
    EXPECT_TRUE(window->IsRunning());  // the loops and the tick idle
    // Connected but idle: Disconnect and Start are usable, Stop is not, and Connect stays checked.
    EXPECT_TRUE(StatesOf(*ui) == (ActionStates{false, true, true, true, false, false}));
    // The connect's own last frames may still be on their way to the device:
    // take the mark once the count has held still for a moment.
    size_t mark = bench->ControlFrames().size();
    // Up to 20 waits of 150 ms (3 s in all); the loop ends once two counts 150 ms apart agree.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(150);
        const size_t now = bench->ControlFrames().size();
        if (now == mark) break;
        mark = now;
    }
    // Idle ticks send nothing.
    QTest::qWait(1200);
    // No frame came during the idle wait.
    EXPECT_EQ(mark, bench->ControlFrames().size());
    ui->actionDisconnect->trigger();
    EXPECT_FALSE(window->IsRunning());
    EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
}

// A StartCapture the device does not acknowledge is told (box and log line)
// and leaves Start there to go on with.
TEST_F(DeviceControlTest, UnansweredStartIsToldAndStartRemains) {
    SimOptions options;
    options.faults.noReply.insert(0x05);
    Open(options);
    const size_t mark = LogText().size();
    ui->actionConnect->trigger();
    ASSERT_TRUE(Probe().IsFound());
    ASSERT_EQ(1u, services->messages.size());
    EXPECT_EQ(ShellServices::Box::Warning, services->messages[0].kind);
    EXPECT_EQ("Waring", services->messages[0].title);
    EXPECT_EQ("The device did not acknowledge StartCapture.", services->messages[0].text);
    // The log names the StartCapture wait and the control port.
    EXPECT_NE(std::string::npos, LogText().find("StartCapture not acknowledged within 300 ms on \\\\.\\\\COM4", mark));
    EXPECT_FALSE(Probe().IsAcquiring());
    EXPECT_TRUE(StatesOf(*ui) == (ActionStates{false, true, true, true, false, false}));

    // Start again: told again.
    ui->actionStart->trigger();
    EXPECT_FALSE(Probe().IsAcquiring());
    EXPECT_EQ(2u, services->messages.size());
    // Stop and disconnect are called directly to end the session.
    window->DevStop();
    window->DevDisconnect();
    EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
}

// StopCapture owes no reply: a device that stays silent after it and one
// that answers both stop and disconnect without a word, and Start works on.
TEST_F(DeviceControlTest, StopAndDisconnectWarnOfNothingWhetherTheDeviceAnswersTheStopOrNot) {
    for (const bool reply : {false, true}) {
        SCOPED_TRACE(reply ? "replying device" : "silent device");
        window.reset();
        bench.reset();
        SimOptions options;
        // Whether the simulator answers StopCapture is the one difference between the two cases.
        options.replyToStop = reply;
        Open(options);
        const size_t mark = LogText().size();
        ui->actionConnect->trigger();
        ASSERT_TRUE(Probe().IsAcquiring());
        ui->actionStop->trigger();
        EXPECT_FALSE(Probe().IsAcquiring());
        EXPECT_TRUE(StatesOf(*ui) == (ActionStates{false, true, true, true, false, false}));
        // Waits until the device itself has stopped capturing before Start is tried again.
        EXPECT_TRUE(PumpUntil([&] { return !bench->Device().Capturing(); }, 2000));
        ui->actionStart->trigger();
        EXPECT_TRUE(Probe().IsAcquiring());
        ui->actionDisconnect->trigger();
        EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
        // When the check fails, the first message's text is printed.
        EXPECT_TRUE(services->messages.empty()) << services->messages[0].text.toStdString();
        EXPECT_EQ(std::string::npos, LogText().find("not acknowledged", mark));
    }
}

// A port that hangs up while connected (the device unplugged, a port gone)
// ends the connection as Disconnect does, says which port it was, keeps the
// capture's files, and Connect works again.
TEST_F(DeviceControlTest, LostPortEndsTheConnectionAndConnectWorksAgain) {
    struct Case {
        SimPort port;
        const char* name;
        const char* role;
    };
    for (const Case c : {Case{SimPort::Ask, "COM3", "ASK data"}, Case{SimPort::Control, "COM4", "control"},
                         Case{SimPort::Fsk, "COM5", "FSK data"}}) {
        SCOPED_TRACE(c.role);
        window.reset();
        bench.reset();
        SimOptions options;
        options.speed = 4;
        options.faults.vanishPort = static_cast<int>(c.port);
        options.faults.vanishAfterMs = 4000;
        Open(options);
        const size_t mark = LogText().size();
        ui->actionConnect->trigger();
        ASSERT_TRUE(Probe().IsAcquiring());
        const QString captureFolder = QString::fromStdString(AppParams::Instance()->m_event_dir);

        // Up to 10 s for the loss to be noticed and told.
        ASSERT_TRUE(PumpUntil([&] { return !services->messages.empty(); }, 10000));
        QTest::qWait(600);  // a second box would come within two watch periods
        ASSERT_EQ(1u, services->messages.size());
        EXPECT_EQ(ShellServices::Box::Critical, services->messages[0].kind);
        EXPECT_EQ("critical", services->messages[0].title);
        const std::string portName = "\\\\.\\\\" + std::string(c.name);
        const QString text = services->messages[0].text;
        // The port, its role, a reason and the closing sentence, in this order.
        EXPECT_TRUE(text.startsWith(QString::fromStdString("Lost the device's port " + portName + " (" + c.role + "): ")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(". The device is disconnected.")) << text.toStdString();
        const std::string log = LogText().substr(mark);
        EXPECT_NE(std::string::npos, log.find("port lost: " + portName + " (" + c.role + " port): ")) << log;
        // Stopped and disconnected in the Disconnect action's order.
        const size_t stopped = log.find("DevStop 10");
        ASSERT_NE(std::string::npos, stopped);
        // The sixth DevDisconnect step must come after the tenth DevStop step.
        EXPECT_NE(std::string::npos, log.find("DevDisconnect 6", stopped));

        EXPECT_FALSE(Probe().IsAcquiring());
        EXPECT_FALSE(Probe().HasControlPort());
        EXPECT_FALSE(window->IsRunning());
        EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
        for (const char* port : {"COM3", "COM4", "COM5"}) {
            // The vanished port is skipped; it may no longer be there to open.
            if (std::strcmp(port, c.name) != 0) {
                EXPECT_TRUE(PortIsFree(port)) << port;
            }
        }
        // The capture's event file stays.
        EXPECT_FALSE(QDir(captureFolder).entryList({"EventWindow_*.sid"}, QDir::Files).isEmpty())
            << captureFolder.toStdString();

        // The device comes back: Connect works as from the start.
        bench.reset();
        // A new default bench brings the ports back; the window and its recorded messages stay.
        bench = std::make_unique<SimBench>(SimOptions());
        ASSERT_TRUE(bench->Started());
        ui->actionConnect->trigger();
        EXPECT_TRUE(Probe().IsAcquiring());
        EXPECT_TRUE(StatesOf(*ui) == kAcquiring);
        // Still one message: the reconnect tells nothing.
        EXPECT_EQ(1u, services->messages.size());
    }
}

// Another program takes the ASK port between the search and the open:
// told as a lost port instead of a capture with one stream.
TEST_F(DeviceControlTest, DataPortTakenAfterTheSearchIsToldAndNothingStaysOpen) {
    Open();
    QSerialThread other;
    QTimer grab;
    // The search probes COM3 first and has closed it while it waits on COM4.
    QObject::connect(&grab, &QTimer::timeout, [&] {
        if (!Probe().AskPortName().empty() && !other.IsOpen()) {
            other.Open(Probe().AskPortName(), MainWindow::kBaud, 0, false);
        }
    });
    grab.start(5);
    ui->actionConnect->trigger();
    grab.stop();
    // The grab worked, so the window's own open of COM3 had to fail.
    ASSERT_TRUE(other.IsOpen());
    ASSERT_EQ(1u, services->messages.size());
    EXPECT_EQ(ShellServices::Box::Critical, services->messages[0].kind);
    EXPECT_EQ("Lost the device's port \\\\.\\\\COM3 (ASK data): it did not open. The device is disconnected.",
              services->messages[0].text);
    EXPECT_FALSE(Probe().IsAcquiring());
    EXPECT_FALSE(Probe().HasControlPort());
    EXPECT_TRUE(StatesOf(*ui) == kDisconnected);
    // The other holder is closed before the free-port checks.
    other.Close();
    for (const char* port : {"COM3", "COM4", "COM5"}) EXPECT_TRUE(PortIsFree(port)) << port;
}

TEST_F(DeviceControlTest, StalledGuiGetsOneTickNotABacklog) {
    Open();
    ui->actionConnect->trigger();
    ASSERT_TRUE(Probe().IsAcquiring());
    // Waits until ticks are running.
    ASSERT_TRUE(PumpUntil([&] { return FramesFrom(bench->ControlFrames(), Bytes({0x08, 0})).size() > 0; }, 2000));
    // Four tick periods without an event loop, then one pass of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    const auto keepAlives = [&] {
        const auto frames = bench->ControlFrames();
        return std::count(frames.begin(), frames.end(), Bytes({0x08, 0}));
    };
    // Counted before the one pass; the ticks missed while blocked must not all fire at once.
    const auto before = keepAlives();
    QCoreApplication::processEvents();
    // No event loop from here on, so no later tick can add a frame however
    // slow the machine: what arrives is what that one pass wrote.
    for (int i = 0; i < 300 && keepAlives() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A further 200 ms gives a second frame, if one was written, time to arrive before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(before + 1, keepAlives());
}

TEST_F(DeviceControlTest, SearchCannotBeReenteredAndACloseDuringItEndsCleanly) {
    Open();
    window->show();
    bool connectEnabled = true, startEnabled = true, updateEnabled = true, searching = false;
    // Runs once the outer DevConnect's search has started, from the event loop the search keeps
    // running.
    QTimer::singleShot(100, [&] {
        searching = Probe().IsSearching();
        connectEnabled = ui->actionConnect->isEnabled();
        startEnabled = ui->actionStart->isEnabled();
        updateEnabled = ui->actionUpdate_Fireware->isEnabled();
        window->DevConnect();  // a second search does not start
        // The close comes in the middle of the search; the outer DevConnect then returns without a
        // device.
        window->close();
    });
    window->DevConnect();
    EXPECT_TRUE(searching);
    EXPECT_FALSE(connectEnabled);
    EXPECT_FALSE(startEnabled);
    EXPECT_FALSE(updateEnabled);
    // The search found nothing and no control port is held.
    EXPECT_FALSE(Probe().IsFound());
    EXPECT_FALSE(Probe().HasControlPort());
    // No box: a close during the search is not told as a failed search.
    EXPECT_TRUE(services->messages.empty());
    // The window may hide only after the search has ended, so the loop is pumped until it does.
    ASSERT_TRUE(PumpUntil([&] { return !window->isVisible(); }, 2000));
    EXPECT_FALSE(window->IsRunning());
    // All three ports are free after the interrupted search and the close.
    for (const char* port : {"COM3", "COM4", "COM5"}) EXPECT_TRUE(PortIsFree(port)) << port;
}

}  // namespace
