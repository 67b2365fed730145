// The hub is fed by the two packet loops while the GUI thread takes events,
// resets and clears it. Run under ThreadSanitizer this shows any data race.
#include "HubFeed.h"

#include <gtest/gtest.h>

#include <thread>

// Both feeder threads and this thread share one hub: 200 ticks of about 2 ms each take its events,
// reset and clear it now and then, and read its getters, then stop and join the feeders.
TEST(DataManagerThreads, FeedersTickResetAndClearRunTogether) {
    CDataManager hub;
    std::atomic<bool> stop{false};
    // The feeders may run at most a few bursts ahead of each tick: unpaced,
    // an optimised build feeds far faster than the ticks drain and the held
    // events grow without bound.
    std::atomic<int> tickNumber{0};
    constexpr int kFeedsPerTick = 40;
    // Each feeder counts its feeds. Calls 1 to 39 return at once; the 40th sleeps in 200 µs steps
    // until tickNumber moves past the tick last seen, or stop is set, so a feeder never waits past
    // the end.
    const auto pace = [&](int& fedThisTick, int& seenTick) {
        if (++fedThisTick < kFeedsPerTick) return;
        while (!stop && tickNumber.load() == seenTick) std::this_thread::sleep_for(std::chrono::microseconds(200));
        seenTick = tickNumber.load();
        fedThisTick = 0;
    };

    // Pre-cut bursts: the ASK loop re-feeds copies of them.
    std::vector<std::shared_ptr<TriggerData>> askBursts;
    {
        // The source feed lives only in this scope; the cut bursts outlive it through their shared
        // pointers.
        HubFeed source;
        siggen::AskPacket packet;
        for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{0x03, 0x05}, {0x04, 0x80}, {0x51, 0x0A, 0, 0, 0x40, 0}}) {
            packet.bytes = siggen::QiPacketBytes(bytes[0], std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
            std::vector<uint16_t> samples = source.askGen.Generate(packet);
            // Idle samples after each packet put a quiet stretch between the packets in the
            // stream.
            source.askGen.AppendIdle(400, packet.idleLevel, 0.0, samples);
            const auto stream = source.askBlocks.Encode(samples, 200);
            source.askReader.Consume(stream.data(), stream.size());
        }
        // Process runs once, after all three packets are consumed; every burst it cuts is then
        // popped.
        source.askReader.Collector().Process();
        while (auto burst = source.askReader.Collector().Pop()) askBursts.push_back(burst);
    }
    ASSERT_FALSE(askBursts.empty());

    std::thread askLoop([&] {
        int fed = 0, seen = 0;
        for (int i = 0; !stop; ++i) {
            pace(fed, seen);
            // Each feed gets a fresh copy, so the hub never holds the same burst object twice; i
            // wraps over the bursts.
            auto burst = std::make_shared<TriggerData>(*askBursts[static_cast<size_t>(i) % askBursts.size()]);
            FeedAskBurst(hub, burst);
            // Publishing the burst's end also exercises the hub's stream tracking from this
            // thread.
            hub.NoteDecodedThrough(CDataManager::Stream::Ask, burst->m_end_us);
            hub.m_ask_packet_count++;
        }
    });

    std::thread fskLoop([&] {
        siggen::FskGenerator fsk;
        siggen::BlockEncoder blocks{siggen::BlockEncoder::Stamp::MillisecondClock};
        CThreadFSK reader;
        PacketFlow flow;
        uint32_t now = 1;
        int fed = 0, seen = 0;
        while (!stop) {
            pace(fed, seen);
            std::vector<uint16_t> periods;
            fsk.AppendCarrier(20, periods);
            fsk.AppendResponse(0xFF, periods);
            fsk.AppendPacket(siggen::QiPacketBytes(0x31, {0x0A, 0x14}), periods);
            fsk.AppendCarrierOff(70, periods);
            fsk.AppendCarrier(65, periods);
            fsk.AppendCarrierOff(10, periods);
            const auto bytes = blocks.Encode(periods, 64);
            reader.Consume(bytes.data(), bytes.size());
            for (int pass = 0; pass < 5; ++pass) {
                // The clock handed to each pass moves 1000 per pass, so one generated sequence
                // advances it by 5000.
                RunFskPass(hub, reader, flow, now += 1000);
                hub.NoteDecodedThrough(CDataManager::Stream::Fsk, FskStreamThroughUs(reader));
            }
        }
    });

    size_t taken = 0;
    for (int tick = 0; tick < 200; ++tick) {
        std::vector<std::shared_ptr<MsgInfo>> out;
        hub.TakeEvents(out);
        taken += out.size();
        // Reset falls on ticks 5, 25, 45 and so on; Clear falls on ticks 7, 57, 107 and 157.
        if (tick % 20 == 5) hub.Reset();
        if (tick % 50 == 7) hub.Clear();
        (void)hub.GetOperatingFrequency();
        (void)hub.GetPacketCounts();
        (void)hub.GetReceivedPowerWatts();
        (void)hub.GetMaxPower();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++tickNumber;
    }
    // pace checks stop, so a feeder waiting for a tick that will never come still leaves its loop
    // before the join.
    stop = true;
    askLoop.join();
    fskLoop.join();
    // The count is only reported; passing means no crash, hang or sanitizer report.
    SUCCEED() << taken << " events taken";
}
