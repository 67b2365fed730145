#pragma once

#include "AskGenerator.h"
#include "BlockEncoder.h"
#include "CDataManager.h"
#include "CThread2K.h"
#include "CThreadFSK.h"
#include "FskGenerator.h"
#include "MsgInfo.h"
#include "PacketLoopSteps.h"
#include "QiBytes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Drives a data hub the way the packet loops do: generated sample streams go
// through the readers' block parsers and burst cutters, then through the
// loops' per-burst steps. The hub's clocks are fake, so release needs no
// sleeping.
class HubFeed {
public:
    // `askClock` is the ASK reader's wall clock (it bounds what a jump of
    // the block counter may claim).
    explicit HubFeed(TickClock askClock = TickCount)
        : hub([] { return std::string("10:00:00.000"); }, [this] { return now; }), askReader(std::move(askClock)) {
        // As the program wires them: the flow hears of a gap as the reader finds it.
        askReader.SetGapListener([this](const SignalGap& gap) { flow.NoteGap(gap); });
    }

    // One receiver packet (header + message; checksum added unless `raw`).
    void Ask(std::vector<uint8_t> bytes, bool raw = false) {
        if (!raw) {
            const uint8_t header = bytes.front();
            bytes = siggen::QiPacketBytes(header, std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
        }
        siggen::AskPacket packet;
        packet.bytes = bytes;
        packet.preambleBits = 15;
        std::vector<uint16_t> samples = askGen.Generate(packet);
        askGen.AppendIdle(400, packet.idleLevel, 0.0, samples);
        const std::vector<uint8_t> stream = askBlocks.Encode(samples, 200);
        askReader.Consume(stream.data(), stream.size());
        askReader.Collector().Process();
        while (auto burst = askReader.Collector().Pop()) FeedAskBurst(hub, burst);
    }

    // Appends to the ASK stream `samples` a receiver packet (header +
    // message, checksum added) ending about `endMs` into it, and the idle
    // after it that lets the reader close the burst.
    void AppendAskPacket(std::vector<uint8_t> bytes, int64_t endMs, std::vector<uint16_t>& samples) {
        siggen::AskPacket packet;
        packet.bytes = siggen::QiPacketBytes(bytes.front(), std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
        packet.preambleBits = 15;
        const std::vector<uint16_t> body = askGen.Generate(packet);
        const size_t end = static_cast<size_t>(endMs) * kAskSamplesPerMs + packet.trailSamples;
        askGen.AppendIdle(end - body.size() - samples.size(), packet.idleLevel, 0.0, samples);
        samples.insert(samples.end(), body.begin(), body.end());
        askGen.AppendIdle(400, packet.idleLevel, 0.0, samples);
    }
    static constexpr size_t kAskSamplesPerMs = 40;

    // Transmitter traffic already turned into carrier periods.
    void Fsk(const std::vector<uint16_t>& periods) {
        const std::vector<uint8_t> stream = fskBlocks.Encode(periods, 64);
        fskReader.Consume(stream.data(), stream.size());
        // No stream clock here: the CEP time-out has tests of its own.
        for (int pass = 0; pass < 50; ++pass) RunFskPass(hub, fskReader, flow, kStreamClockUnsettled);
    }

    // Sets the operating frequency the hub stamps on packets.
    void Frequency(int64_t hz) {
        for (int i = 0; i < 5; ++i) hub.PushFrequency(0.0, hz);
    }

    // Everything queued, released by letting the fake clock run on.
    std::vector<std::shared_ptr<MsgInfo>> Take() {
        std::vector<std::shared_ptr<MsgInfo>> all;
        for (int i = 0; i < 4; ++i) {
            std::vector<std::shared_ptr<MsgInfo>> out;
            hub.TakeEvents(out);
            all.insert(all.end(), out.begin(), out.end());
            now += 1100;
        }
        return all;
    }

    uint32_t now = 1000;
    CDataManager hub;
    PacketFlow flow;
    siggen::AskGenerator askGen{7};
    siggen::BlockEncoder askBlocks{siggen::BlockEncoder::Stamp::Counter};
    siggen::BlockEncoder fskBlocks{siggen::BlockEncoder::Stamp::MillisecondClock};
    CThread2K askReader;
    CThreadFSK fskReader;
};
