#include "AppParams.h"
#include "AskGenerator.h"
#include "AskPacket.h"
#include "BlockEncoder.h"
#include "CThread2K.h"
#include "PtyPair.h"
#include "QiBytes.h"
#include "TestSupport.h"
#include "TriggerData.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <QRegularExpression>
#include <thread>

namespace {

using testsupport::PtyPair;

// Three packets as the device's ASK port sends them.
std::string DeviceBytes() {
    siggen::AskGenerator gen(9);
    std::vector<uint16_t> samples;
    for (uint8_t header : {0x03, 0x04, 0x03}) {
        siggen::AskPacket p;
        p.bytes = siggen::QiPacketBytes(header, {0x10});
        p.noise = 20;
        p.leadSamples = 321;
        p.trailSamples = 400;
        gen.Append(p, samples);
    }
    // The device streams on: the cutter closes the last burst once it has
    // seen 200 quiet samples after the last edge and looked 200 further.
    gen.AppendIdle(400, 3500, 20, samples);
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    const auto bytes = enc.Encode(samples, 100);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::shared_ptr<TriggerData>> WaitForBursts(CThread2K& reader, size_t count) {
    std::vector<std::shared_ptr<TriggerData>> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.size() < count && std::chrono::steady_clock::now() < end) {
        if (auto b = reader.Collector().Pop())
            out.push_back(b);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
}

// Waits until the one dump file in `dir` holds `size` bytes.
void WaitForDump(const QString& dir, size_t size) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        const QFileInfoList files = QDir(dir).entryInfoList({"*.2k.bin"}, QDir::Files);
        if (files.size() == 1 && static_cast<size_t>(files[0].size()) >= size)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

// Over a pseudo-terminal: the reader parses what arrives, cuts bursts whose
// times are whole samples of 25 us, and dumps every byte, after the 40-byte
// maker and time header when asked.
TEST(Thread2KPortTest, BurstsAndDump) {
    for (bool header : {true, false}) {
        QTemporaryDir dir;
        AppParams* params = AppParams::Instance();
        params->m_ask_capture_data = 1;
        params->m_data_dir = dir.path().toStdString() + "/";

        PtyPair pty(7);
        CThread2K reader;
        ASSERT_TRUE(reader.Open(pty.PortName(), header, 1024000, 0));
        EXPECT_FALSE(reader.Open(pty.PortName(), header, 1024000, 0));  // already open
        const std::string sent = DeviceBytes();
        // In pieces, as a USB device delivers them.
        for (size_t at = 0; at < sent.size(); at += 1000) {
            pty.Send(sent.substr(at, 1000));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto bursts = WaitForBursts(reader, 3);
        ASSERT_EQ(bursts.size(), 3u) << "header " << header;
        int64_t previous = -1;
        for (const auto& b : bursts) {
            EXPECT_EQ(b->m_start_us % 25, 0);
            EXPECT_EQ(b->m_end_us % 25, 0);
            // A burst read whole ends with the gap run that closes it, so it
            // ends where the next one starts.
            EXPECT_GE(b->m_start_us, previous);
            EXPECT_GT(b->m_end_us, b->m_start_us);
            previous = b->m_end_us;
        }
        EXPECT_GE(bursts[0]->m_start_us, 25 * 300);
        // The bursts may come out before the idle that follows them is read.
        WaitForDump(dir.path(), (header ? 40 : 0) + sent.size());
        EXPECT_TRUE(reader.Close());
        EXPECT_TRUE(reader.TakeDisplaySamples().empty());

        const QStringList dumps = QDir(dir.path()).entryList({"*.2k.bin"}, QDir::Files);
        ASSERT_EQ(dumps.size(), 1);
        EXPECT_TRUE(QRegularExpression(R"(^\d{4}_\d\d_\d\d \d\d_\d\d_\d\d\.2k\.bin$)").match(dumps[0]).hasMatch())
            << dumps[0].toStdString();
        const std::string dump = testsupport::ReadFile(dir.path() + "/" + dumps[0]);
        if (header) {
            ASSERT_EQ(dump.size(), 40 + sent.size());
            EXPECT_EQ(dump.substr(0, 8), std::string("Vedeze\0\0", 8));
            const std::string when = dump.substr(8, 32);
            const std::string text = when.substr(0, when.find('\0'));
            EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)")
                            .match(QString::fromStdString(text)).hasMatch())
                << text;
            EXPECT_EQ(when.find_first_not_of('\0', text.size()), std::string::npos);
            EXPECT_EQ(dump.substr(40), sent);
        } else {
            EXPECT_EQ(dump, sent);
        }
        params->m_ask_capture_data = 0;
    }
}

TEST(Thread2KPortTest, MissingPortIdlesAndClosesSafely) {
    PtyPair pty(8);
    AppParams::Instance()->m_ask_capture_data = 0;
    CThread2K reader;
    EXPECT_FALSE(reader.Open("\\\\.\\\\COM9", false, 1024000, 0));
    EXPECT_TRUE(reader.IsRunning());
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.IsRunning());
    // A failed open leaves no port behind: the next open may succeed.
    EXPECT_TRUE(reader.Open(pty.PortName(), false, 1024000, 0));
    EXPECT_TRUE(reader.Close());
}
