/*
 * Drives SimDevice, which exposes ASK, control and FSK ports as links in a folder, through
 * PortClient and through the program's own serial class. The tests check replies byte for byte,
 * sample streaming, boot-loader flashing, the transcript and the faults SimOptions switches on.
 * The fixture gives each test a fresh temporary folder and fixed port numbers. A test sets
 * options, calls StartDevice, then opens the ports it needs. Replies are zero-terminated frames,
 * so Exchange writes one command and collects frames with ReadFrames. Waits poll for conditions
 * instead of sleeping fixed times, because the device runs on its own thread.
 */
#include "Base64.h"
#include "BlockEncoder.h"
#include "DeviceInfo.h"
#include "FlashMemory.h"
#include "PortClient.h"
#include "QSerialThread.h"
#include "SampleBlock.h"
#include "ScenarioPlayer.h"
#include "SimDevice.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, not its target, so this reports whether the device has made
    // or removed the link.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string B64(const Bytes& bytes) {
    // Base64Encode takes an int length.
    return Base64Encode(bytes.data(), static_cast<int>(bytes.size()));
}

Bytes U32s(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

// Polls a condition the device thread makes true, for up to ms.
template <class Condition>
bool WaitFor(Condition condition, int ms = 3000) {
    // Checks every 5 ms and returns false once ms have passed without the condition holding.
    for (int waited = 0; !condition(); waited += 5) {
        if (waited >= ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Bytes Text(const char* text) {
    // Builds the expected reply frames, such as Text("\x05 ") for {0x05, ' ', 0}.
    const std::string s(text);
    return Bytes(s.begin(), s.end() + 1);  // with the closing zero
}

class SimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Links and the ready marker go into this folder, which is deleted with the fixture.
        options.portDir = m_dir.path().toStdString();
        options.comNumbers[0] = 7;   // ASK
        options.comNumbers[1] = 2;   // control, below the data ports
        options.comNumbers[2] = 11;  // FSK
        options.speed = 10;
    }

    void StartDevice(std::unique_ptr<SampleSource> source = nullptr) {
        // A null source leaves the choice to SimDevice. The streaming tests expect the default
        // session then, unless askDumpPath is set.
        device = std::make_unique<SimDevice>(options, std::move(source));
        std::string error;
        ASSERT_TRUE(device->Start(&error)) << error;
    }

    std::unique_ptr<PortClient> Open(SimPort port) {
        auto client = std::make_unique<PortClient>(device->LinkPath(port));
        // EXPECT, not ASSERT, so a failed open still returns a client. Its Write and ReadFor then
        // do nothing.
        EXPECT_TRUE(client->IsOpen()) << device->LinkPath(port);
        return client;
    }

    // One command on a port and the replies within the wait.
    std::vector<Bytes> Exchange(PortClient& port, const Bytes& frame, std::size_t replies = 1, int ms = 1000) {
        port.Write(frame);
        // An empty result means no reply frame came within ms.
        return port.ReadFrames(replies, ms);
    }

    QTemporaryDir m_dir;
    SimOptions options;
    std::unique_ptr<SimDevice> device;
};

// A scenario of nothing but clean receiver packets on a steady carrier.
std::unique_ptr<SampleSource> CleanAskTraffic() {
    Scenario s;
    // With no noise and no rise, every ASK sample sits exactly on one of the envelope's levels.
    // That is what lets the DAC test compare exact ranges.
    s.askNoise = 0;
    s.askRiseSamples = 0;
    ScenarioStep carrier;
    carrier.kind = ScenarioStep::Kind::Carrier;
    carrier.ms = 10;
    ScenarioStep packet;
    packet.kind = ScenarioStep::Kind::Ask;
    // Header 0x03, message 0x05 and checksum 0x03 ^ 0x05 = 0x06.
    packet.bytes = {0x03, 0x05, 0x06};
    s.steps = {carrier, packet};
    return std::make_unique<ScenarioPlayer>(s, 1);
}

}  // namespace

TEST_F(SimDeviceTest, RolesAnswerByteExactAndLinksComeAndGo) {
    options.controlNumber = 901;
    StartDevice();
    EXPECT_TRUE(Exists(options.portDir + "/ready"));
    EXPECT_EQ(device->LinkPath(SimPort::Control), options.portDir + "/COM2");

    auto ask = Open(SimPort::Ask);
    auto control = Open(SimPort::Control);
    auto fsk = Open(SimPort::Fsk);
    // Each port answers 0x09 with its own role byte: 0x10 for ASK, 0x11 for control and 0x12 for
    // FSK.
    EXPECT_EQ(Exchange(*ask, {0x09, 0x00}), std::vector<Bytes>{Bytes({0x09, 0x10, 0x00})});
    // Only the control port adds the configured control number, as ASCII digits.
    EXPECT_EQ(Exchange(*control, {0x09, 0x00}), std::vector<Bytes>{Bytes({0x09, 0x11, '9', '0', '1', 0x00})});
    EXPECT_EQ(Exchange(*fsk, {0x09, 0x00}), std::vector<Bytes>{Bytes({0x09, 0x12, 0x00})});
    // The second byte of a reply is the status: ' ' for success and, in later tests, 'E' for an
    // error.
    EXPECT_EQ(Exchange(*control, {0x08, 0x00}), std::vector<Bytes>{Bytes({0x08, ' ', 0x00})});
    // Commands without a reply: recorded, nothing sent back.
    control->Write({0x31, 9, 0x00});
    control->Write(PortClient::Command(0x29, B64(U32s({1850}))));
    // The device handles commands on its own thread, so its state is polled rather than read at
    // once.
    EXPECT_TRUE(WaitFor([&] { return device->DacLevel() == 1850; }));
    EXPECT_EQ(device->PacketRate(), 9);
    EXPECT_TRUE(control->ReadFor(100).empty());

    // The transcript holds each exchange in order, with port and direction.
    const auto entries = device->TranscriptEntries();
    // Four exchanges give eight entries, and the two commands without replies follow them.
    ASSERT_GE(entries.size(), 8u);
    EXPECT_EQ(entries[0].port, "ask");
    EXPECT_EQ(entries[0].com, 7);
    EXPECT_TRUE(entries[0].received);
    EXPECT_EQ(entries[0].bytes, Bytes({0x09, 0x00}));
    EXPECT_FALSE(entries[1].received);
    EXPECT_EQ(entries[1].bytes, Bytes({0x09, 0x10, 0x00}));
    // The DAC command, sent last, is also the last entry.
    EXPECT_EQ(entries.back().bytes.front(), 0x29);

    device->Stop();
    // Stop removes all three links and the ready marker.
    for (SimPort p : {SimPort::Ask, SimPort::Control, SimPort::Fsk}) EXPECT_FALSE(Exists(device->LinkPath(p)));
    EXPECT_FALSE(Exists(options.portDir + "/ready"));
}

TEST_F(SimDeviceTest, ReadDeviceInfoDecodesToTheConfiguredRecord) {
    options.buildDate = "2025.01.02";
    options.serialHex = "a1b2c3d4e5f6071829";
    StartDevice();
    auto control = Open(SimPort::Control);
    const auto replies = Exchange(*control, {0x26, 0x00});
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& r = replies[0];
    // Status reply: the code, a space, 1368 Base64 characters and the closing zero.
    ASSERT_EQ(r.size(), 2u + 1368 + 1);
    // 0x26 and '&' are the same byte, so this checks that the code is echoed back.
    EXPECT_EQ(r[0], '&');
    EXPECT_EQ(r[1], ' ');
    int length = 0;
    // 1368 Base64 characters carry at most 1026 bytes. The decoded length must equal the record
    // size exactly.
    const std::string record = Base64Decode(reinterpret_cast<const char*>(r.data() + 2), 1368, &length);
    ASSERT_EQ(length, DeviceInfo::kSize);
    DeviceInfo info;
    info.Assign(record.data(), record.size());
    EXPECT_EQ(DeviceInfo::Text(info.firmwareBuildDate), "2025.01.02");
    EXPECT_EQ(DeviceInfo::Text(info.deviceType), "WPC1.2.4");
    const Bytes serial(info.serialNumber, info.serialNumber + 9);
    // The lowercase hex option becomes nine bytes in order.
    EXPECT_EQ(serial, Bytes({0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29}));
    // The byte after the nine serial bytes stays zero.
    EXPECT_EQ(info.serialNumber[9], 0);
}

TEST_F(SimDeviceTest, BootLoaderSessionWritesAndVerifiesAnImage) {
    StartDevice();
    auto control = Open(SimPort::Control);
    control->Write({0x28, 0x00});  // EnterBootLoader: no reply
    EXPECT_TRUE(WaitFor([&] { return device->InBootLoader(); }));
    EXPECT_TRUE(control->ReadFor(100).empty());
    // Entering the boot loader removes both data-port links and leaves only control.
    EXPECT_FALSE(Exists(device->LinkPath(SimPort::Ask)));
    EXPECT_FALSE(Exists(device->LinkPath(SimPort::Fsk)));
    // In the boot loader the role byte becomes 0x13.
    EXPECT_EQ(Exchange(*control, {0x09, 0x00}), std::vector<Bytes>{Bytes({0x09, 0x13, 0x00})});
    EXPECT_EQ(Exchange(*control, {0x05, 0x00}), std::vector<Bytes>{Text("\x05" "E")}) << "no capture in the boot loader";

    // 1300 bytes: two full blocks and one of 276; not a multiple of four,
    // so the last byte stays out of the word sum.
    Bytes image(1301);
    // A fixed seed keeps the image the same on every run.
    std::mt19937 random(5);
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    const std::uint32_t size = static_cast<std::uint32_t>(image.size());
    // 0x22 with the image size sets the erased area that later block writes must fall within.
    EXPECT_EQ(Exchange(*control, PortClient::Command(0x22, B64(U32s({size})))), std::vector<Bytes>{Text("\x22 ")});
    // 1301 bytes go as blocks at offsets 0, 512 and 1024, and the last one holds 277 bytes.
    for (std::uint32_t at = 0; at < size; at += 512) {
        // Each 0x23 argument is a little-endian address followed by the block's bytes.
        Bytes arg = U32s({FlashMemory::kBase + at});
        arg.insert(arg.end(), image.begin() + at, image.begin() + std::min(size, at + 512));
        ASSERT_EQ(Exchange(*control, PortClient::Command(0x23, B64(arg))), std::vector<Bytes>{Text("\x23 ")}) << at;
    }
    const std::uint32_t sum = FlashMemory::WordSum(image.data(), size);
    // 0x24 checks base, size and word sum. A sum off by one is refused; the exact sum passes next.
    EXPECT_EQ(Exchange(*control, PortClient::Command(0x24, B64(U32s({FlashMemory::kBase, size, sum + 1})))),
              std::vector<Bytes>{Text("\x24" "E")});
    EXPECT_EQ(Exchange(*control, PortClient::Command(0x24, B64(U32s({FlashMemory::kBase, size, sum})))),
              std::vector<Bytes>{Text("\x24 ")});
    // A block past the erased area and a short record are refused.
    Bytes outside = U32s({FlashMemory::kBase + 1300});
    outside.push_back(1);
    outside.push_back(2);
    EXPECT_EQ(Exchange(*control, PortClient::Command(0x23, B64(outside))), std::vector<Bytes>{Text("\x23" "E")});
    // A 100-byte record is refused. Only a full DeviceInfo::kSize record is taken.
    EXPECT_EQ(Exchange(*control, PortClient::Command(0x27, B64(Bytes(100, 1)))), std::vector<Bytes>{Text("\x27" "E")});

    DeviceInfo fresh;
    fresh.tag = 128;
    DeviceInfo::SetText(fresh.firmwareBuildDate, "2026.02.03");
    const Bytes record(fresh.Bytes(), fresh.Bytes() + DeviceInfo::kSize);
    EXPECT_EQ(Exchange(*control, PortClient::Command(0x27, B64(record))), std::vector<Bytes>{Text("\x27 ")});
    // The device keeps the written image for tests to compare.
    EXPECT_EQ(device->WrittenImage(), image);

    control->Write({0x25, 0x00});  // RunApp: the firmware comes back with all three ports
    EXPECT_TRUE(WaitFor([&] { return !device->InBootLoader(); }));
    EXPECT_TRUE(control->ReadFor(100).empty());
    auto ask = Open(SimPort::Ask);
    EXPECT_EQ(Exchange(*ask, {0x09, 0x00}), std::vector<Bytes>{Bytes({0x09, 0x10, 0x00})});
    // After RunApp, Info shows the build date from the record written in the boot loader.
    EXPECT_EQ(DeviceInfo::Text(device->Info().firmwareBuildDate), "2026.02.03");
}

TEST_F(SimDeviceTest, StartsInBootLoaderWithOnePort) {
    options.bootLoader = true;
    StartDevice();
    EXPECT_FALSE(Exists(device->LinkPath(SimPort::Ask)));
    EXPECT_FALSE(Exists(device->LinkPath(SimPort::Fsk)));
    auto control = Open(SimPort::Control);
    EXPECT_EQ(Exchange(*control, {0x09, 0x00}), std::vector<Bytes>{Bytes({0x09, 0x13, 0x00})});
    // A verify before any erase has nothing to check and is refused.
    EXPECT_EQ(Exchange(*control, {0x24, 0x00}), std::vector<Bytes>{Text("\x24" "E")}) << "nothing erased yet";
}

TEST_F(SimDeviceTest, StreamsStampedBlocksUntilStopCapture) {
    StartDevice();
    auto ask = Open(SimPort::Ask);
    auto control = Open(SimPort::Control);
    auto fsk = Open(SimPort::Fsk);
    EXPECT_TRUE(ask->ReadFor(50).empty()) << "nothing streams before StartCapture";
    EXPECT_EQ(Exchange(*control, {0x05, 0x00}), std::vector<Bytes>{Text("\x05 ")});
    // Two seconds of signal hold the default session's first ping and the
    // silence after it. Both ports are read in turns so neither backs up.
    Bytes askBytes, fskBytes;
    // Two seconds of 40000 two-byte samples, plus 8 more bytes per second.
    const std::size_t wanted = 2 * (8 + 2 * 40000);
    // The round cap bounds the test if streaming stalls.
    for (int round = 0; round < 100 && askBytes.size() < wanted; ++round) {
        ask->ReadUntil(askBytes, [&](const Bytes& b) { return b.size() >= wanted; }, 50);
        // This condition is never true, so the FSK port is simply drained for 20 ms each round.
        fsk->ReadUntil(fskBytes, [](const Bytes&) { return false; }, 20);
    }
    EXPECT_TRUE(Exchange(*control, {0x07, 0x00}, 1, 300).empty()) << "StopCapture owes no reply";
    // A block under way when the capture stopped still arrives whole.
    for (auto [port, bytes] : {std::pair{ask.get(), &askBytes}, std::pair{fsk.get(), &fskBytes}}) {
        const Bytes tail = port->ReadFor(100);
        bytes->insert(bytes->end(), tail.begin(), tail.end());
    }
    // Once the tail has been read, both ports are silent: the capture has truly stopped.
    EXPECT_TRUE(ask->ReadFor(100).empty());
    EXPECT_TRUE(fsk->ReadFor(100).empty());
    EXPECT_FALSE(device->Capturing());
    EXPECT_EQ(device->BlocksDropped(SimPort::Fsk), 0u);

    std::size_t consumed = 0;
    const auto askBlocks = siggen::ParseBlocks(askBytes, &consumed);
    ASSERT_GT(askBlocks.size(), 10u);
    // consumed equals the byte count only if the stream is whole blocks with no leftover.
    EXPECT_EQ(consumed, askBytes.size()) << "only whole blocks, nothing else";
    std::size_t askSamples = 0;
    for (std::size_t i = 0; i < askBlocks.size(); ++i) {
        EXPECT_EQ(askBlocks[i].value, i) << "the ASK value counts blocks from 0";
        askSamples += askBlocks[i].samples.size();
        // Every ASK sample fits in 12 bits.
        for (std::uint16_t v : askBlocks[i].samples) ASSERT_LT(v, 4096);
    }
    EXPECT_GE(askSamples, 2u * 40000);

    const auto fskBlocks = siggen::ParseBlocks(fskBytes, &consumed);
    ASSERT_FALSE(fskBlocks.empty());
    EXPECT_EQ(consumed, fskBytes.size());
    std::uint64_t ticks = 0;
    bool sawPing = false, sawNoCarrier = false;
    for (const auto& block : fskBlocks) {
        for (std::uint16_t v : block.samples) {
            ticks += v;
            sawPing |= v > 5440 && v < 5530;  // 175 kHz, with noise
            sawNoCarrier |= v == 60000;
        }
        // The block value is the elapsed milliseconds, rounded down. For example, after 125,000
        // ticks in total the value is 2.
        EXPECT_EQ(block.value, ticks / 60000) << "milliseconds at the end of the block's last sample";
    }
    EXPECT_TRUE(sawPing);
    EXPECT_TRUE(sawNoCarrier);
}

// The device owes StopCapture no reply: silent by default, a success reply
// when asked for; the capture stops either way.
TEST_F(SimDeviceTest, StopCaptureIsAnsweredOnlyWhenAsked) {
    // Each pass starts its own device with the reply option set.
    for (const bool reply : {false, true}) {
        SCOPED_TRACE(reply ? "replying" : "silent");
        options.replyToStop = reply;
        StartDevice();
        auto control = Open(SimPort::Control);
        EXPECT_EQ(Exchange(*control, {0x05, 0x00}), std::vector<Bytes>{Text("\x05 ")});
        EXPECT_TRUE(device->Capturing());
        EXPECT_EQ(Exchange(*control, {0x07, 0x00}, 1, 300),
                  reply ? std::vector<Bytes>{Text("\x07 ")} : std::vector<Bytes>{});
        EXPECT_TRUE(WaitFor([&] { return !device->Capturing(); }));
        // The client closes before Stop, and the next pass opens a fresh link.
        control.reset();
        device->Stop();
    }
}

// The drop-blocks fault: from the first block that begins 300 ms of signal
// after StartCapture, five blocks of each data port never arrive; the ASK
// counter skips them and the FSK clock moves on over their signal, which
// FaultDropSpan tells.
TEST_F(SimDeviceTest, DropBlocksFaultSkipsBlocksOnBothDataPorts) {
    options.faults.dropBlocks = 5;
    options.faults.dropBlocksAfterMs = 300;
    StartDevice();
    auto ask = Open(SimPort::Ask);
    auto control = Open(SimPort::Control);
    auto fsk = Open(SimPort::Fsk);
    EXPECT_EQ(Exchange(*control, {0x05, 0x00}), std::vector<Bytes>{Text("\x05 ")});
    Bytes askBytes, fskBytes;
    const std::size_t wanted = 2 * 40000;  // a second of ASK signal
    for (int round = 0; round < 100 && askBytes.size() < wanted; ++round) {
        ask->ReadUntil(askBytes, [&](const Bytes& b) { return b.size() >= wanted; }, 50);
        fsk->ReadUntil(fskBytes, [](const Bytes&) { return false; }, 20);
    }
    Exchange(*control, {0x07, 0x00}, 1, 300);  // owes no reply
    EXPECT_EQ(device->BlocksDropped(SimPort::Ask), 5u);
    EXPECT_EQ(device->BlocksDropped(SimPort::Fsk), 5u);

    std::int64_t startUs = 0, endUs = 0;
    ASSERT_TRUE(device->FaultDropSpan(SimPort::Ask, &startUs, &endUs));
    // startUs is signal time in microseconds, counted from StartCapture.
    EXPECT_GE(startUs, 300000);
    int jumps = 0;
    std::int64_t samples = 0;
    const auto askBlocks = siggen::ParseBlocks(askBytes);
    for (std::size_t i = 1; i < askBlocks.size(); ++i) {
        samples += static_cast<std::int64_t>(askBlocks[i - 1].samples.size());
        if (askBlocks[i].value == askBlocks[i - 1].value + 1) continue;
        ++jumps;
        // Five dropped blocks plus the normal step of one.
        EXPECT_EQ(askBlocks[i].value, askBlocks[i - 1].value + 6);
        // Each ASK sample lasts 25 µs at 40000 a second, so the samples before the gap times 25
        // equal the gap's start.
        EXPECT_EQ(samples * 25, startUs) << "the gap starts where the samples stop";
    }
    EXPECT_EQ(jumps, 1);

    ASSERT_TRUE(device->FaultDropSpan(SimPort::Fsk, &startUs, &endUs));
    std::int64_t ticks = 0;
    jumps = 0;
    for (const auto& block : siggen::ParseBlocks(fskBytes)) {
        std::int64_t sum = 0;
        for (std::uint16_t v : block.samples) sum += v;
        // The block's start in ms is its end stamp minus its own duration.
        const std::int64_t startMs = static_cast<std::int64_t>(block.value) - sum / 60000;
        // A start more than 2 ms past the running clock marks the gap. Smaller differences are
        // rounding.
        if (startMs - ticks / 60000 > 2) {
            ++jumps;
            // ticks / 60 turns ticks into microseconds, since 60000 ticks are one millisecond.
            EXPECT_NEAR(static_cast<double>(ticks) / 60, static_cast<double>(startUs), 1000);
            EXPECT_NEAR(static_cast<double>(block.value) * 1000 - static_cast<double>(sum) / 60,
                        static_cast<double>(endUs), 1000);
            // The gap's span is added to the clock, so later blocks line up with their stamps
            // again.
            ticks += (endUs - startUs) * 60;
        }
        ticks += sum;
    }
    EXPECT_EQ(jumps, 1);
}

TEST_F(SimDeviceTest, SetDacMovesTheAskAmplitude) {
    StartDevice(CleanAskTraffic());
    auto ask = Open(SimPort::Ask);
    auto control = Open(SimPort::Control);
    // Returns the peak-to-peak range of the ASK samples read, or 0 if none parsed.
    auto range = [&]() {
        // 0.2 s of signal hold several packets.
        Bytes bytes;
        // 8000 samples are 0.2 s at 40000 a second, with 200 bytes to spare.
        ask->ReadUntil(bytes, [](const Bytes& b) { return b.size() > 2 * 8000 + 200; }, 5000);
        std::vector<std::uint16_t> all;
        for (const auto& b : siggen::ParseBlocks(bytes)) all.insert(all.end(), b.samples.begin(), b.samples.end());
        if (all.empty()) return 0;
        const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
        return *hi - *lo;
    };
    Exchange(*control, {0x05, 0x00});
    EXPECT_EQ(range(), 3600) << "level 1700 at start";
    Exchange(*control, {0x07, 0x00});
    // Draining after the stop keeps samples at the old level out of the next range.
    ask->ReadFor(50);
    // Sent with Write, because this command gets no reply.
    control->Write(PortClient::Command(0x29, B64(U32s({1850}))));
    Exchange(*control, {0x05, 0x00});
    EXPECT_EQ(range(), 3000);

    // Levels beyond the 12-bit DAC saturate at its ends; the device streams on.
    const struct {
        std::uint32_t sent;
        int level;
    } saturated[] = {{0x7FFFFFFF, 4095}, {0xFFFFFFFF, 0}, {0x80000000, 0}};
    for (const auto& c : saturated) {
        control->Write(PortClient::Command(0x29, B64(U32s({c.sent}))));
        EXPECT_TRUE(WaitFor([&] { return device->DacLevel() == c.level; })) << c.sent;
    }
    Exchange(*control, {0x07, 0x00});
    ask->ReadFor(50);
    Exchange(*control, {0x05, 0x00});
    EXPECT_EQ(range(), 4000) << "level 0: the widest range the envelope holds";
}

TEST_F(SimDeviceTest, StreamsARawDumpAgain) {
    // An ASK dump as the analyzer writes it: header, then blocks as read.
    std::vector<std::uint16_t> recorded(1000);
    for (std::size_t i = 0; i < recorded.size(); ++i) recorded[i] = static_cast<std::uint16_t>(100 + i);
    Bytes dump(40, 0);
    std::memcpy(dump.data(), "Vedeze", 6);
    std::memcpy(dump.data() + 8, "2026-12-14 06:50:00", 19);
    // The 1000 recorded samples are encoded into blocks of 300 samples or fewer.
    const Bytes blocks = siggen::BlockEncoder(siggen::BlockEncoder::Stamp::Counter).Encode(recorded, 300);
    dump.insert(dump.end(), blocks.begin(), blocks.end());
    options.askDumpPath = options.portDir + "/capture.2k.bin";
    std::ofstream(options.askDumpPath, std::ios::binary).write(reinterpret_cast<const char*>(dump.data()),
                                                               static_cast<std::streamsize>(dump.size()));
    StartDevice();
    auto ask = Open(SimPort::Ask);
    auto control = Open(SimPort::Control);
    Exchange(*control, {0x05, 0x00});
    Bytes bytes;
    std::vector<std::uint16_t> streamed;
    ask->ReadUntil(bytes, [&](const Bytes& b) {
        streamed.clear();
        for (const auto& block : siggen::ParseBlocks(b)) streamed.insert(streamed.end(), block.samples.begin(), block.samples.end());
        // 2500 samples take two and a half passes, so the replay has to wrap twice.
        return streamed.size() >= 2500;
    }, 5000);
    ASSERT_GE(streamed.size(), 2500u);
    // Each streamed sample matches the recording modulo its 1000-sample length.
    for (std::size_t i = 0; i < streamed.size(); ++i) ASSERT_EQ(streamed[i], recorded[i % 1000]) << i;
}

TEST_F(SimDeviceTest, BadSourcesFailToStart) {
    options.askDumpPath = options.portDir + "/none.2k.bin";
    // These devices are built directly, without StartDevice, so the fixture's assertion on Start
    // does not apply.
    SimDevice missing(options);
    std::string error;
    EXPECT_FALSE(missing.Start(&error));
    EXPECT_NE(error.find("none.2k.bin"), std::string::npos) << error;
    // A failed start leaves no control link behind.
    EXPECT_FALSE(Exists(missing.LinkPath(SimPort::Control)));

    options.askDumpPath.clear();
    options.portDir += "/no-such-folder";
    SimDevice nowhere(options);
    EXPECT_FALSE(nowhere.Start(&error));
    // With the folder missing, the link cannot be made, and the error names the COM link.
    EXPECT_NE(error.find("COM"), std::string::npos) << error;
}

TEST_F(SimDeviceTest, TranscriptFileHoldsJsonLines) {
    options.transcriptPath = options.portDir + "/transcript.jsonl";
    StartDevice();
    auto control = Open(SimPort::Control);
    // Stop is called before reading, so the transcript file is complete.
    Exchange(*control, {0x09, 0x00});
    device->Stop();
    std::ifstream in(options.transcriptPath);
    std::string line;
    std::vector<Json::Value> lines;
    while (std::getline(in, line)) {
        Json::Value v;
        std::string errors;
        std::istringstream text(line);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &v, &errors)) << line;
        lines.push_back(v);
    }
    // One line per direction: the received command and the sent reply.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["port"].asString(), "control");
    EXPECT_EQ(lines[0]["com"].asInt(), 2);
    EXPECT_EQ(lines[0]["dir"].asString(), "rx");
    EXPECT_EQ(lines[0]["bytes"].asString(), "0900");
    EXPECT_EQ(lines[1]["dir"].asString(), "tx");
    // The reply carries the default control number: hex 31 30 30 are the ASCII digits '1', '0',
    // '0'.
    EXPECT_EQ(lines[1]["bytes"].asString(), "0911313030" "00");
    EXPECT_TRUE(lines[1]["t_ms"].isNumeric());
}

TEST_F(SimDeviceTest, ReplyFaults) {
    struct Case {
        const char* name;
        void (*set)(SimFaults&);
        Bytes command;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"no reply to one command", [](SimFaults& f) { f.noReply.insert(0x26); }, {0x26, 0x00}, {}},
        {"no reply spares the others", [](SimFaults& f) { f.noReply.insert(0x26); }, {0x08, 0x00}, {Text("\x08 ")}},
        {"error status", [](SimFaults& f) { f.errorStatus.insert(0x05); }, {0x05, 0x00}, {Text("\x05" "E")}},
        {"duplicate", [](SimFaults& f) { f.duplicateReplies = true; }, {0x08, 0x00}, {Text("\x08 "), Text("\x08 ")}},
        {"garble", [](SimFaults& f) { f.garbleReplies = true; }, {0x08, 0x00}, {Bytes({0x08 ^ 0x5A, ' ' ^ 0x5A, 0})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are reset for each case, so only the one the case sets is active.
        options.faults = SimFaults();
        c.set(options.faults);
        StartDevice();
        auto control = Open(SimPort::Control);
        // At least one frame is awaited even when none is expected, so the empty cases wait the
        // full 300 ms.
        EXPECT_EQ(Exchange(*control, c.command, std::max<std::size_t>(c.expected.size(), 1), 300), c.expected);
        device->Stop();
    }
}

TEST_F(SimDeviceTest, LateReplyMissesTheProgramsWait) {
    options.faults.lateReplyMs = 400;
    StartDevice();
    auto control = Open(SimPort::Control);
    // A 400 ms delay misses a 300 ms wait.
    EXPECT_TRUE(Exchange(*control, {0x09, 0x00}, 1, 300).empty());
    // The reply still arrives later.
    EXPECT_EQ(control->ReadFrames(1, 3000).size(), 1u);
}

TEST_F(SimDeviceTest, MissingVanishingAndNoisyPorts) {
    options.faults.missingPort = static_cast<int>(SimPort::Fsk);
    options.faults.vanishPort = static_cast<int>(SimPort::Ask);
    options.faults.vanishAfterMs = 1000;  // signal time: 100 ms at 10x
    StartDevice();
    // The missing port is never created.
    EXPECT_FALSE(Exists(device->LinkPath(SimPort::Fsk)));
    auto ask = Open(SimPort::Ask);
    auto control = Open(SimPort::Control);
    Exchange(*control, {0x05, 0x00});
    Bytes before;
    // The condition tests the link, not the bytes, so this reads until the ASK link disappears.
    EXPECT_TRUE(ask->ReadUntil(before, [&](const Bytes&) { return !Exists(device->LinkPath(SimPort::Ask)); }, 5000))
        << "gone mid-capture";
    EXPECT_FALSE(before.empty());
    // Bytes the device wrote before it vanished may still sit in the
    // terminal's buffer; once they are read, nothing more comes.
    ask->ReadFor(100);
    EXPECT_TRUE(ask->ReadFor(100).empty());
    device->Stop();

    options.faults = SimFaults();
    options.faults.garbagePort = static_cast<int>(SimPort::Fsk);
    StartDevice();
    auto fsk = Open(SimPort::Fsk);
    control = Open(SimPort::Control);
    Exchange(*control, {0x05, 0x00});
    const Bytes garbage{0xDE, 0xAD, 0xBE, 0xEF, 0x55};
    Bytes stream;
    // Reads until the garbage byte sequence shows up somewhere in the FSK stream.
    EXPECT_TRUE(fsk->ReadUntil(
        stream, [&](const Bytes& b) { return std::search(b.begin(), b.end(), garbage.begin(), garbage.end()) != b.end(); },
        5000));
}

TEST_F(SimDeviceTest, SerialLayerTalksToTheDevice) {
    StartDevice();
    ::setenv("SNIFFER_PORT_DIR", options.portDir.c_str(), 1);
    QSerialThread port;
    // COM2 is the control port's number in this fixture.
    ASSERT_TRUE(port.Open("\\\\.\\COM2", 1024000, 1, true));
    // The length of 2 sends the terminating zero along with 0x09.
    port.Write("\x09", 2);
    DataList frames;
    port.WaitReply(frames, 150, 300);
    ::unsetenv("SNIFFER_PORT_DIR");
    ASSERT_EQ(frames.size(), 1u);
    const Data& f = *frames.front();
    // Control role byte 0x11 and the default control number's digits.
    EXPECT_EQ(Bytes(f.Bytes(), f.Bytes() + f.length), Bytes({0x09, 0x11, '1', '0', '0', 0x00}));
    port.Close();
}
