// The firmware update program against the simulated device, in-process and
// offscreen: probe, device information, "Change to boot" and the whole write
// sequence as the device receives it.

#include "Base64.h"
#include "CarriedImage.h"
#include "FirmwareImage.h"
#include "RecordingNotice.h"
#include "SimDevice.h"
#include "TickCount.h"
#include "WordSum.h"
#include "ZerirovEdaviz.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

std::string Args(const Bytes& frame) {
    if (frame.size() < 2) return {};
    return Base64Decode(reinterpret_cast<const char*>(frame.data() + 1), static_cast<int>(frame.size()) - 2,
                        nullptr);
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return v;
}

class SimUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ports.isValid());
        ::setenv("SNIFFER_PORT_DIR", ports.path().toLocal8Bit().constData(), 1);
        ::setenv(kAllowTestFirmwareVariable, "1", 1);
    }
    void TearDown() override {
        window.reset();
        if (sim) sim->Stop();
        ::unsetenv("SNIFFER_PORT_DIR");
        ::unsetenv(kAllowTestFirmwareVariable);
    }

    // By default the control (or boot-loader) port is COM4 and comes first
    // in the probe; `coms` are the ASK data, control and FSK data numbers.
    void StartDevice(bool bootLoader, SimFaults faults = {}, std::array<int, 3> coms = {5, 4, 6}) {
        SimOptions options;
        options.portDir = ports.path().toStdString();
        for (int i = 0; i < 3; ++i) options.comNumbers[i] = coms[static_cast<std::size_t>(i)];
        options.serialHex = "A1B2C3D4E5F6071829";
        options.bootLoader = bootLoader;
        options.faults = std::move(faults);
        sim = std::make_unique<SimDevice>(options);
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        window = std::make_unique<ZerirovEdaviz>(nullptr, notice,
                                                 [this] { return frozen ? frozenAt : TickCount() + skew; });
    }

    template <class T>
    T* Find(const char* name) {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Trigger(const char* action) {
        Find<QToolBar>("mainToolBar")->actionTriggered(Find<QAction>(action));
    }

    // Frames the device received on its command port, oldest first.
    std::vector<Bytes> Received() const {
        std::vector<Bytes> out;
        for (const auto& e : sim->TranscriptEntries()) {
            if (e.received && e.port == "control") out.push_back(e.bytes);
        }
        return out;
    }
    std::size_t CountReceived(std::uint8_t code) const {
        std::size_t n = 0;
        for (const Bytes& f : Received()) n += !f.empty() && f[0] == code;
        return n;
    }

    // Drives the reply polling faster than its 100 ms timer until a box
    // shows (or `limitMs` pass).
    void RunUntilBox(int limitMs = 20000) {
        const std::size_t boxes = notice->boxes.size();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (notice->boxes.size() == boxes && std::chrono::steady_clock::now() < end) {
            window->TimeOut();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(notice->boxes.size(), boxes) << "no box within " << limitMs << " ms";
    }
    // Waits, without polling the window, until the device thread has seen
    // what `done` asks for; false after `limitMs`.
    template <class Predicate>
    static bool Eventually(Predicate done, int limitMs = 2000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Polls until `done` holds; false after `limitMs`.
    template <class Predicate>
    bool PollUntil(Predicate done, int limitMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            window->TimeOut();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Keeps polling a while, for tests that nothing more happens.
    void Idle(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            window->TimeOut();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QTemporaryDir ports;
    std::unique_ptr<SimDevice> sim;
    std::shared_ptr<RecordingNotice> notice = std::make_shared<RecordingNotice>();
    std::uint32_t skew = 0;
    // A frozen write clock: no step can time out meanwhile.
    bool frozen = false;
    std::uint32_t frozenAt = 0;
    std::unique_ptr<ZerirovEdaviz> window;
};

TEST_F(SimUpdateTest, ProbeTellsBootLoaderFromNormalFirmware) {
    struct Case {
        bool bootLoader;
        const char* mode;
        bool changeEnabled;
        bool updateEnabled;
    };
    for (const Case& c : {Case{true, "Current is Boot Mode.", false, true},
                          Case{false, "Current is Normal Mode.", true, false}}) {
        StartDevice(c.bootLoader);
        Trigger("actionConnect");
        EXPECT_TRUE(notice->boxes.empty()) << c.mode;
        EXPECT_EQ(Find<QLabel>("label_state")->text(), c.mode);
        EXPECT_EQ(Find<QPushButton>("pushButton_mark_update")->isEnabled(), c.changeEnabled) << c.mode;
        EXPECT_EQ(Find<QPushButton>("pushButton")->isEnabled(), c.updateEnabled) << c.mode;
        EXPECT_FALSE(Find<QAction>("actionConnect")->isEnabled());
        EXPECT_TRUE(Find<QAction>("actionDisconnect")->isEnabled());
        EXPECT_EQ(Find<QPlainTextEdit>("plainTextEdit")->toPlainText(),
                  "Current Info:\nFireware Version: 1.0.0.0\nFireware BuildDate: 2024.08.04\n"
                  "\n\nNew Info:\nFireware Version: 20240804\nFireware BuildDate: 2024.08.04\n");
        // Identify twice (around the drain), then the record.
        const std::vector<Bytes> received = Received();
        ASSERT_EQ(received.size(), 3u) << c.mode;
        EXPECT_EQ(received[0], B({0x09, 0x00}));
        EXPECT_EQ(received[1], B({0x09, 0x00}));
        EXPECT_EQ(received[2], B({0x26, 0x00}));

        Trigger("actionDisconnect");
        EXPECT_TRUE(Eventually([this] { return Received().back() == B({0x03, 0x00}); }));
        EXPECT_TRUE(Find<QAction>("actionConnect")->isEnabled());
        EXPECT_EQ(Find<QLabel>("label_state")->text(), c.mode) << "the mode text stays";
        window.reset();
        sim->Stop();
    }
}

TEST_F(SimUpdateTest, ProbeIgnoresDataPortsAndCannotBeReentered) {
    StartDevice(false, {}, {1, 7, 2});  // both data ports answer before the control port

    // While the probe drains a port it lets the window handle events; a
    // second Connect then must find the controls off and start nothing.
    std::vector<bool> enabledDuringProbe;
    QTimer::singleShot(100, [&] {
        for (const char* a : {"actionConnect", "actionDisconnect"})
            enabledDuringProbe.push_back(Find<QAction>(a)->isEnabled());
        for (const char* b : {"pushButton", "pushButton_mark_update"})
            enabledDuringProbe.push_back(Find<QPushButton>(b)->isEnabled());
        window->DevConnect();
    });
    Trigger("actionConnect");
    EXPECT_EQ(enabledDuringProbe, std::vector<bool>(4, false));
    EXPECT_EQ(Find<QLabel>("label_state")->text(), "Current is Normal Mode.");
    EXPECT_TRUE(notice->boxes.empty());
    // Two Identify frames on each of the three ports, one probe only.
    std::size_t identifies = 0;
    for (const auto& e : sim->TranscriptEntries()) {
        identifies += e.received && !e.bytes.empty() && e.bytes[0] == 0x09;
    }
    EXPECT_EQ(identifies, 6u);
}

TEST_F(SimUpdateTest, ChangeToBootSwitchesAndProbesAgain) {
    StartDevice(false);
    Trigger("actionConnect");
    ASSERT_EQ(Find<QLabel>("label_state")->text(), "Current is Normal Mode.");
    const std::size_t before = Received().size();

    Find<QPushButton>("pushButton_mark_update")->click();
    const std::vector<Bytes> received = Received();
    ASSERT_GE(received.size(), before + 5);
    EXPECT_EQ(received[before], B({0x28, 0x00}));
    EXPECT_EQ(received[before + 1], B({0x03, 0x00}));
    EXPECT_EQ(received[before + 2], B({0x09, 0x00}));
    EXPECT_TRUE(sim->InBootLoader());
    EXPECT_EQ(Find<QLabel>("label_state")->text(), "Current is Boot Mode.");
    EXPECT_TRUE(Find<QPushButton>("pushButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("pushButton_mark_update")->isEnabled());
    EXPECT_TRUE(notice->boxes.empty());
}

TEST_F(SimUpdateTest, WritesTheCarriedImageEndToEnd) {
    StartDevice(false);
    Trigger("actionConnect");
    Find<QPushButton>("pushButton_mark_update")->click();  // the record with the serial was read
    ASSERT_TRUE(Find<QPushButton>("pushButton")->isEnabled());
    const std::size_t before = Received().size();

    QSignalSpy progress(Find<QProgressBar>("progressBar"), &QProgressBar::valueChanged);
    Find<QPushButton>("pushButton")->click();
    EXPECT_FALSE(Find<QPushButton>("pushButton")->isEnabled());
    RunUntilBox();
    ASSERT_EQ(notice->boxes.size(), 1u);
    EXPECT_EQ(notice->boxes[0], std::make_pair(QString("information"), QString("update success.")));

    // The generated test image has the release image's size: 60 blocks of
    // 512 bytes and one of 468. A build with a device image checks the same
    // shape for its own size.
    const FirmwareImage& image = FirmwareImage::Carried();
    const std::uint32_t size = image.Size();
    if (image.IsTestImage()) {
        ASSERT_EQ(size, 31188u);
    }
    const std::size_t blocks = (size + 511) / 512;
    // The closing Disconnect goes out just before the box.
    EXPECT_TRUE(Eventually([&] { return Received().size() >= before + blocks + 5; }));
    const std::vector<Bytes> all = Received();
    const std::vector<Bytes> seq(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(seq.size(), 1u + blocks + 1u + 1u + 1u + 1u);
    if (size == 31188u) {
        EXPECT_EQ(seq[0], B({0x22, '1', 'H', 'k', 'A', 'A', 'A', '=', '=', 0x00}));
        EXPECT_EQ(Args(seq[61]).size(), 4u + 468u);
    }
    ASSERT_EQ(seq[0][0], 0x22);
    EXPECT_EQ(U32At(Args(seq[0]), 0), size);
    for (std::size_t k = 0; k < blocks; ++k) {
        const Bytes& frame = seq[1 + k];
        ASSERT_EQ(frame[0], 0x23) << k;
        const std::string args = Args(frame);
        const std::size_t n = k + 1 < blocks ? 512 : size - 512 * k;
        ASSERT_EQ(args.size(), 4 + n) << k;
        EXPECT_EQ(U32At(args, 0), 0x08020000u + 512u * static_cast<std::uint32_t>(k)) << k;
        EXPECT_EQ(std::memcmp(args.data() + 4, image.Bytes() + 512 * k, n), 0) << k;
    }
    const Bytes& verify = seq[1 + blocks];
    const std::string sums = Args(verify);
    ASSERT_EQ(verify[0], 0x24);
    ASSERT_EQ(sums.size(), 12u);
    EXPECT_EQ(U32At(sums, 0), 0x08020000u);
    EXPECT_EQ(U32At(sums, 4), size);
    EXPECT_EQ(U32At(sums, 8), image.StoredSum());
    ASSERT_EQ(seq[2 + blocks][0], 0x27);
    EXPECT_EQ(seq[2 + blocks].size(), 1370u);
    EXPECT_EQ(seq[3 + blocks], B({0x25, 0x00}));
    EXPECT_EQ(seq[4 + blocks], B({0x03, 0x00}));

    // The device holds the carried image and a record that kept its serial number.
    const Bytes written = sim->WrittenImage();
    ASSERT_EQ(written.size(), size);
    EXPECT_EQ(std::memcmp(written.data(), image.Bytes(), written.size()), 0);
    const DeviceInfo info = sim->Info();
    const unsigned char serial[9] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29};
    EXPECT_EQ(std::memcmp(info.serialNumber, serial, 9), 0);
    EXPECT_EQ(info.tag, 128u);
    EXPECT_EQ(DeviceInfo::Text(info.firmwareBuildDate), "2024.08.04");
    EXPECT_EQ(DeviceInfo::Text(info.softwareVersion), "1.2.1.0");
    EXPECT_EQ(info.imageSize, size);
    EXPECT_FALSE(sim->InBootLoader()) << "RunApp started the firmware";

    std::vector<int> values;
    for (const auto& call : progress) values.push_back(call.at(0).toInt());
    std::vector<int> expected;
    for (std::size_t k = 1; k < blocks; ++k) expected.push_back(static_cast<int>(512 * k));
    expected.push_back(static_cast<int>(size));
    expected.push_back(0);
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(Find<QAction>("actionConnect")->isEnabled());
    EXPECT_FALSE(Find<QAction>("actionDisconnect")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("pushButton")->isEnabled());
}

TEST_F(SimUpdateTest, FailureStatusAtEachStepShowsItsBoxAndSendsNothingMore) {
    struct Case {
        std::uint8_t command;
        const char* text;
    };
    for (const Case& c : {Case{0x22, "erase fail."}, Case{0x23, "update fail."},
                          Case{0x24, "checksum fail."}, Case{0x27, "update version fail."}}) {
        SimFaults faults;
        faults.errorStatus = {c.command};
        StartDevice(true, faults);
        Trigger("actionConnect");
        notice->boxes.clear();
        Find<QPushButton>("pushButton")->click();
        RunUntilBox();
        ASSERT_EQ(notice->boxes.size(), 1u) << c.text;
        EXPECT_EQ(notice->boxes[0], std::make_pair(QString("information"), QString(c.text)));
        const std::vector<Bytes> atFailure = Received();
        EXPECT_EQ(atFailure.back()[0], c.command) << c.text;
        Idle(150);
        EXPECT_EQ(Received().size(), atFailure.size()) << c.text << ": no further frame";
        EXPECT_EQ(CountReceived(0x25), 0u) << "RunApp only after checksum and record";
        EXPECT_TRUE(Find<QAction>("actionDisconnect")->isEnabled()) << "the port stays held";
        EXPECT_FALSE(Find<QPushButton>("pushButton")->isEnabled());
        // The checksum and record steps fail with the bar full: it goes back.
        EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0) << c.text;
        EXPECT_TRUE(sim->InBootLoader());
        window.reset();
        sim->Stop();
    }
}

TEST_F(SimUpdateTest, DuplicatedAcknowledgementsStillWriteEveryBlock) {
    SimFaults faults;
    faults.duplicateReplies = true;
    StartDevice(true, faults);
    Trigger("actionConnect");
    Find<QPushButton>("pushButton")->click();
    RunUntilBox();
    EXPECT_EQ(notice->boxes.back().second, "update success.");
    const FirmwareImage& image = FirmwareImage::Carried();
    EXPECT_EQ(CountReceived(0x23), (image.Size() + 511) / 512);
    const Bytes written = sim->WrittenImage();
    ASSERT_EQ(written.size(), image.Size());
    EXPECT_EQ(std::memcmp(written.data(), image.Bytes(), written.size()), 0);
}

TEST_F(SimUpdateTest, SilentStepTimesOutWithItsBox) {
    SimFaults faults;
    faults.noReply = {0x23};
    StartDevice(true, faults);
    Trigger("actionConnect");
    Find<QPushButton>("pushButton")->click();
    ASSERT_TRUE(PollUntil([this] { return CountReceived(0x23) == 1; }));  // erase acknowledged
    Idle(50);
    EXPECT_TRUE(notice->boxes.empty());
    skew += WriteTimeouts().blockMs + 1;
    RunUntilBox(2000);
    EXPECT_EQ(notice->boxes.back(), std::make_pair(QString("information"), QString("update fail.")));
    Idle(100);
    EXPECT_EQ(CountReceived(0x23), 1u);
    EXPECT_EQ(CountReceived(0x24), 0u);
    // The boot loader still answers: a new connect offers the update again.
    Trigger("actionDisconnect");
    Trigger("actionConnect");
    EXPECT_TRUE(Find<QPushButton>("pushButton")->isEnabled());
}

// Disconnect or closing the window while blocks are being written: the write
// stops there, the bar goes back and the user learns that the device waits
// in its boot loader; a new connect offers the update again.
TEST_F(SimUpdateTest, WriteInterruptedByDisconnectOrCloseIsTold) {
    enum How { Disconnect, Close };
    for (How how : {Disconnect, Close}) {
        const char* name = how == Disconnect ? "Disconnect" : "close";
        StartDevice(true);
        Trigger("actionConnect");
        ASSERT_TRUE(notice->boxes.empty()) << name;
        Find<QPushButton>("pushButton")->click();
        ASSERT_TRUE(PollUntil([this] { return CountReceived(0x23) >= 3; })) << name;
        // The bar shows the offset of the block last sent.
        const int progress = Find<QProgressBar>("progressBar")->value();
        ASSERT_GT(progress, 0) << name;
        const std::size_t sent = static_cast<std::size_t>(progress / 512 + 1);
        if (how == Disconnect)
            Trigger("actionDisconnect");
        else
            window->close();
        ASSERT_EQ(notice->boxes.size(), 1u) << name;
        EXPECT_EQ(notice->boxes[0].first, "information") << name;
        EXPECT_EQ(notice->boxes[0].second, QString::fromLatin1(ZerirovEdaviz::kWriteInterruptedText)) << name;
        EXPECT_TRUE(notice->boxes[0].second.contains("boot loader")) << name;
        EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0) << name;
        EXPECT_TRUE(Eventually([&] { return CountReceived(0x23) == sent; })) << name;
        Idle(150);
        EXPECT_EQ(CountReceived(0x23), sent) << name << ": no block after the interruption";
        EXPECT_EQ(CountReceived(0x25), 0u) << name;
        EXPECT_TRUE(sim->InBootLoader()) << name;
        EXPECT_EQ(notice->boxes.size(), 1u) << name << ": told once";
        if (how == Disconnect) {
            Trigger("actionConnect");
            EXPECT_EQ(Find<QLabel>("label_state")->text(), "Current is Boot Mode.");
            EXPECT_TRUE(Find<QPushButton>("pushButton")->isEnabled());
        }
        window.reset();
        sim->Stop();
        notice->boxes.clear();
    }
}

// Disconnect and close with no write going on say nothing.
TEST_F(SimUpdateTest, DisconnectOrCloseWithoutAWriteSaysNothing) {
    StartDevice(true);
    Trigger("actionConnect");
    Trigger("actionDisconnect");
    Trigger("actionConnect");
    window->close();
    EXPECT_TRUE(notice->boxes.empty());
}

// The device's port goes away in the middle of the blocks (unplugged, or its
// end of the link closed): the box says the device was lost.
TEST_F(SimUpdateTest, DeviceLostDuringTheWriteIsTold) {
    StartDevice(true);
    Trigger("actionConnect");
    Find<QPushButton>("pushButton")->click();
    ASSERT_TRUE(PollUntil([this] { return CountReceived(0x23) >= 3; }));
    // Without the loss noticed, the block's time-out would end the write
    // with "update fail." alone; the frozen clock keeps that from coming.
    frozenAt = TickCount();
    frozen = true;
    sim->Stop();
    RunUntilBox();
    ASSERT_EQ(notice->boxes.size(), 1u);
    EXPECT_EQ(notice->boxes[0].first, "information");
    EXPECT_TRUE(notice->boxes[0].second.startsWith(QString::fromLatin1(ZerirovEdaviz::kDeviceLostText)))
        << notice->boxes[0].second.toStdString();
    EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0);
    EXPECT_TRUE(Find<QAction>("actionConnect")->isEnabled()) << "the lost port is let go";
    EXPECT_FALSE(Find<QAction>("actionDisconnect")->isEnabled());
    Idle(150);
    EXPECT_EQ(notice->boxes.size(), 1u) << "told once";
}

TEST_F(SimUpdateTest, TestImageIsNotWrittenWithoutPermission) {
    if (!FirmwareImage::Carried().IsTestImage()) GTEST_SKIP() << "this build carries a device image";
    ::unsetenv(kAllowTestFirmwareVariable);
    StartDevice(true);
    Trigger("actionConnect");
    const std::size_t before = Received().size();
    Find<QPushButton>("pushButton")->click();
    ASSERT_EQ(notice->boxes.size(), 1u);
    EXPECT_EQ(notice->boxes[0].second, QString::fromLatin1(kTestImageRefusal));
    // The way past the guard is for developers (README), not for the box.
    EXPECT_FALSE(notice->boxes[0].second.contains(QString::fromLatin1(kAllowTestFirmwareVariable)));
    EXPECT_TRUE(notice->boxes[0].second.contains("test image"));
    Idle(100);
    EXPECT_EQ(Received().size(), before) << "nothing was sent";
    EXPECT_TRUE(Find<QPushButton>("pushButton")->isEnabled());
}

}  // namespace
