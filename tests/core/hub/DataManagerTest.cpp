#include "HubFeed.h"

#include "DigitalPingInfo.h"
#include "EventCodes.h"
#include "FormatMicroseconds.h"
#include "MakePacketRecord.h"
#include "PatternEvent.h"
#include "SystemText.h"

#include <gtest/gtest.h>

namespace {

std::string Text(const MsgInfo& event) { return QStringToSystemText(event.str); }

std::vector<uint32_t> Types(const std::vector<std::shared_ptr<MsgInfo>>& events) {
    std::vector<uint32_t> types;
    for (const auto& e : events) types.push_back(e->type);
    return types;
}

}  // namespace

// Receiver packets through the real ASK path: event text, direction and the
// statistics each kind carries.
TEST(DataManager, ReceiverPacketEventsAndStatistics) {
    struct Case {
        std::vector<uint8_t> bytes;  // header + message
        std::string text;
    };
    const Case cases[] = {
        {{0x03, 0xFD}, "ControlError -3.0% @110000HZ"},
        {{0x01, 0x80}, "SignalStrength 50%110000HZ"},
    };
    for (const Case& c : cases) {
        HubFeed feed;
        feed.Frequency(110000);
        feed.Ask(c.bytes);
        const auto events = feed.Take();
        ASSERT_EQ(events.size(), 1u) << c.text;
        EXPECT_EQ(Text(*events[0]), c.text);
        EXPECT_EQ(events[0]->m_direction, Direction::Rx);
        EXPECT_EQ(events[0]->eventG.eventCount, 1);
        EXPECT_TRUE(events[0]->m_trigger);
    }

    HubFeed feed;
    feed.Frequency(110000);
    feed.Ask({0x03, 0xFD});
    const auto events = feed.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->packet.controlErrorFreq, 110000);
    EXPECT_FLOAT_EQ(events[0]->packet.controlErrorValue, -3.0f);
    EXPECT_DOUBLE_EQ(feed.hub.GetControlError(), -3.0);
}

TEST(DataManager, SignalStrengthLogDataHasNoFrequencyAndNoFrequencyReadsZero) {
    HubFeed feed;
    feed.Ask({0x01, 0x80});
    feed.Ask({0x03, 0x05});
    const auto events = feed.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Text(*events[0]), "SignalStrength 50%0HZ");
    EXPECT_EQ(events[0]->common.logData, "SignalStrength 50");
    EXPECT_EQ(events[1]->packet.controlErrorFreq, 0);
    EXPECT_NE(Text(*events[1]).find("@0HZ"), std::string::npos);
}

TEST(DataManager, EveryEndPowerTransferCodeMakesAnEvent) {
    for (uint8_t code : {0, 14, 15, 255}) {
        HubFeed feed;
        feed.Ask({0x02, code});
        const auto events = feed.Take();
        ASSERT_EQ(events.size(), 1u) << int(code);
        EXPECT_EQ(events[0]->type, 0x02u);
    }
}

TEST(DataManager, ChargeAndReceivedPowerStatistics) {
    struct Case {
        uint8_t value;
        double charge;
    };
    for (const Case c : {Case{100, 100.0}, Case{101, 0.0}, Case{255, 0.0}}) {
        HubFeed feed;
        feed.Ask({0x05, c.value});
        EXPECT_EQ(feed.Take().size(), 1u);
        EXPECT_DOUBLE_EQ(feed.hub.GetReceiverCharge(), c.charge) << int(c.value);
    }

    HubFeed power;
    power.Ask({0x04, 0x80});
    power.Take();
    EXPECT_DOUBLE_EQ(power.hub.GetReceivedPowerPercent(), 100.0);
    EXPECT_DOUBLE_EQ(power.hub.GetReceivedPowerValue(), 128.0);

    HubFeed power122;
    power122.Ask({0x31, 0x00, 0x80, 0x00});
    power122.Take();
    EXPECT_DOUBLE_EQ(power122.hub.GetReceivedPowerPercent(), 100.0);

    HubFeed pla;
    pla.Ask({0x58, 0x20, 0x13, 0x88, 0x03, 0xE8});
    pla.Take();
    EXPECT_DOUBLE_EQ(pla.hub.GetReceivedPowerWatts(), 5.0);
}

namespace {

// What the charts and monitors read of the hub, then the DAC pacing.
std::vector<double> MeasuredValues(CDataManager& hub) {
    return {hub.GetReceivedPowerPercent(),        hub.GetReceivedPowerValue(),
            hub.GetReceivedPowerWatts(),          hub.GetControlError(),
            hub.GetReceiverCharge(),              hub.GetTransmitterCharge(),
            double(hub.m_ask_packet_count.load()), double(hub.m_last_dac_adjust_tick.load())};
}

// A capture in power transfer: every measured value set, none of them 0.
void MeasureEverything(HubFeed& feed) {
    feed.Ask({0x04, 0x47});
    feed.Ask({0x03, 0x05});
    feed.Ask({0x05, 0x18});
    siggen::FskGenerator fsk;
    std::vector<uint16_t> periods;
    fsk.AppendCarrier(400, periods);
    fsk.AppendPacket(siggen::QiPacketBytes(0x1F, {0x3C}), periods);
    fsk.AppendCarrier(50, periods);
    feed.Fsk(periods);
    feed.Take();
    feed.hub.m_ask_packet_count = 40;
    feed.hub.m_last_dac_adjust_tick = 1234;
}

}  // namespace

// Stop and Start in one connection: the new capture begins with what a CEP
// time-out leaves, so the first lines of its files and the first points of
// its monitors hold no value of the capture before, only its own.
TEST(DataManager, ACaptureBeginsWithNoValueOfTheOneBefore) {
    HubFeed timedOut;
    MeasureEverything(timedOut);
    timedOut.flow.Note(1000000);
    CThreadFSK idle;
    ASSERT_TRUE(RunFskPass(timedOut.hub, idle, timedOut.flow, 5000).cepTimeout);
    const std::vector<double> afterTimeOut = MeasuredValues(timedOut.hub);
    EXPECT_EQ(afterTimeOut, std::vector<double>(afterTimeOut.size(), 0.0));

    HubFeed feed;
    MeasureEverything(feed);
    const std::vector<double> first = MeasuredValues(feed.hub);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], 0.0) << i;

    // As the window ends a capture, then starts the next one.
    std::vector<std::shared_ptr<MsgInfo>> kept;
    feed.hub.TakeAllEvents(kept);
    feed.hub.Clear();
    feed.hub.BeginCapture();
    EXPECT_EQ(MeasuredValues(feed.hub), afterTimeOut);

    // Its own first Received Power is what it shows from then on.
    feed.Ask({0x04, 0x40});
    feed.Take();
    EXPECT_DOUBLE_EQ(feed.hub.GetReceivedPowerPercent(), 50.0);
    EXPECT_DOUBLE_EQ(feed.hub.GetReceiverCharge(), 0.0);
}

TEST(DataManager, MaximumPowerFollowsConfigurationCapabilityAndSpecificRequest) {
    HubFeed feed;
    EXPECT_EQ(feed.hub.GetMaxPower(), 5);
    feed.Ask({0x51, 0x0B, 0x00, 0x00, 0x01, 0x00});
    feed.Take();
    EXPECT_EQ(feed.hub.GetMaxPower(), 5);
    feed.Ask({0x20, 0x01, 0x01});
    feed.Take();
    EXPECT_EQ(feed.hub.GetMaxPower(), 5);
    feed.Ask({0x20, 0x01, 15});
    feed.Take();
    EXPECT_EQ(feed.hub.GetMaxPower(), 7);

    siggen::FskGenerator fsk;
    std::vector<uint16_t> periods;
    fsk.AppendCarrier(400, periods);
    fsk.AppendPacket(siggen::QiPacketBytes(0x31, {0x0A, 0x14}), periods);
    fsk.AppendCarrier(50, periods);
    feed.Fsk(periods);
    const auto events = feed.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->m_direction, Direction::Tx);
    EXPECT_EQ(feed.hub.GetMaxPower(), 10);
}

TEST(DataManager, RefusedAndUnknownRecordsBecomeErrorEvents) {
    // A hold-off packet during power transfer is refused by the phase check
    // and reported as a checksum error with the bytes as decoded.
    HubFeed feed;
    feed.Ask({0x03, 0x05});
    feed.Ask({0x06, 0x10});
    auto events = feed.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Text(*events[1]), "ChecksumError 06 10 16 ");
    EXPECT_EQ(events[1]->common.Summary, "06 10 16 ");
    EXPECT_EQ(events[1]->common.typeString, "ChecksumError");
    EXPECT_EQ(events[1]->type, EventType::ChecksumOrProprietary);
    EXPECT_EQ(events[1]->eventG.failureCount, 1);
    EXPECT_EQ(events[1]->m_direction, Direction::Rx);

    feed.Ask({0x08, 0x11});
    events = feed.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->common.typeString, "Proprietary");
    EXPECT_EQ(events[0]->eventG.warningCount, 1);
}

TEST(DataManager, ConfigurationIsFollowedByStatusAndContract) {
    HubFeed feed;
    feed.Ask({0x71, 0x13, 0x00, 0x4C, 0x00, 0x00, 0x00, 0x01});
    feed.Ask({0x51, 0x0A, 0x00, 0x00, 0x40, 0x00});
    const auto events = feed.Take();
    EXPECT_EQ(Types(events), (std::vector<uint32_t>{0x71, 0x51, 258, 259}));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(Text(*events[2]), "Receiver Device Status : v1.3, Mfr=0x004c, Dev=0x00000001, MaxPower=5W");
    EXPECT_EQ(events[2]->m_direction, Direction::None);
    EXPECT_FALSE(events[2]->m_trigger);
    EXPECT_EQ(events[3]->common.typeString, "Power Transfer Contract");
    EXPECT_EQ(Text(*events[3]).rfind("Power Transfer Contract : MaxPower=5W, GuarPower=5W, ", 0), 0u);

    // After a reset the Identification is forgotten.
    feed.hub.Reset();
    feed.Ask({0x51, 0x0A, 0x00, 0x00, 0x40, 0x00});
    const auto again = feed.Take();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(Text(*again[1]), "Receiver Device Status : MaxPower=5W");
}

// A control-error-like first byte of the auxiliary data control packet is an
// operation field: it must not move the control-error statistic.
TEST(DataManager, AuxiliaryDataControlLeavesControlErrorAlone) {
    HubFeed feed;
    feed.Frequency(128000);
    feed.Ask({0x03, 0x05});
    feed.Ask({0x48, 0xF0, 0x00});
    const auto events = feed.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]->type, 0x48u);
    EXPECT_EQ(events[1]->packet.controlErrorFreq, 128000);
    EXPECT_FLOAT_EQ(events[1]->packet.controlErrorValue, 0.0f);
    EXPECT_DOUBLE_EQ(feed.hub.GetControlError(), 5.0);
}

// The pattern events by byte and phase, from records as the FSK decoder
// makes them.
TEST(PatternEvent, NamesAndPhaseRule) {
    struct Case {
        uint8_t pattern;
        int phase;
        const char* text;  // null: no event
    };
    const Case cases[] = {
        {0xFF, 0, "Pattern: ACK"}, {0x00, 2, nullptr},         {0x00, 3, "Pattern: NAK"},
        {0xBB, 0, nullptr},        {0xBB, 3, "Pattern: ND"},    {0x55, 0, "Pattern: 55 "},
        {0xCC, 5, "Pattern: ATN"}, {0x88, 1, "Pattern: MPP"},   {0xF0, 0, "Pattern: APP"},
    };
    for (const Case& c : cases) {
        PacketDecode decode;
        decode.bytes = &c.pattern;
        decode.count = 1;
        decode.good = true;
        decode.kind = 1;
        decode.isResponse = true;
        decode.burst = std::make_shared<TriggerData>();
        const auto record = MakePacketRecord(decode);
        const auto event = MakePatternEvent(*record, c.phase);
        if (!c.text) {
            EXPECT_FALSE(event) << int(c.pattern);
            continue;
        }
        ASSERT_TRUE(event) << int(c.pattern);
        EXPECT_EQ(Text(*event), c.text);
        EXPECT_EQ(event->common.logData, "Tx Pattern: " + event->common.Summary);
        EXPECT_EQ(event->type, EventType::TxPattern);
        EXPECT_EQ(event->m_direction, Direction::Tx);
        EXPECT_EQ(event->m_trigger, record->m_trigger);
    }
}

TEST(DataManager, ResponsePatternThroughTheFskPath) {
    siggen::FskGenerator fsk;
    std::vector<uint16_t> periods;
    fsk.AppendCarrier(400, periods);
    fsk.AppendResponse(0xFF, periods);
    fsk.AppendCarrier(30, periods);

    HubFeed feed;
    feed.Fsk(periods);
    const auto events = feed.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Text(*events[0]), "Pattern: ACK");
    EXPECT_GT(feed.flow.LastMs(), 0);
}

TEST(DataManager, FrequencyHistoryAndClear) {
    HubFeed feed;
    EXPECT_DOUBLE_EQ(feed.hub.GetOperatingFrequency(), 0.0);
    for (int hz : {100, 200, 300, 400, 500, 600}) feed.hub.PushFrequency(0.0, hz);
    EXPECT_DOUBLE_EQ(feed.hub.GetOperatingFrequency(), 200.0);

    feed.Ask({0x03, 0x05});
    feed.hub.AddCepTimeout();
    feed.hub.Clear();
    EXPECT_TRUE(feed.Take().empty());
    EXPECT_DOUBLE_EQ(feed.hub.GetOperatingFrequency(), 0.0);
    EXPECT_EQ(feed.hub.GetPacketCounts(), 0u);

    std::vector<std::shared_ptr<MsgInfo>> out(3);
    feed.hub.TakeEvents(out);
    EXPECT_TRUE(out.empty());
}

TEST(DataManager, ASilentStreamHoldsEventsOnlyUpToTheBound) {
    HubFeed feed;
    const std::atomic<bool> askIdle{false};
    const auto publish = [&] {
        feed.hub.NoteDecodedThrough(CDataManager::Stream::Ask, AskStreamThroughUs(feed.askReader.Collector(), askIdle));
        // No FSK sample has come: that stream is decoded through 0.
        feed.hub.NoteDecodedThrough(CDataManager::Stream::Fsk, FskStreamThroughUs(feed.fskReader));
    };
    feed.Ask({0x03, 0x05});
    publish();
    std::vector<std::shared_ptr<MsgInfo>> out;
    feed.hub.TakeEvents(out);  // queued now
    const uint32_t queued = feed.now;
    for (uint32_t waited : {1001u, CEventQueue::kLaggingStreamBoundMs}) {
        feed.now = queued + waited;
        feed.hub.TakeEvents(out);
        EXPECT_TRUE(out.empty()) << waited;
    }
    feed.now = queued + CEventQueue::kLaggingStreamBoundMs + 1;
    feed.hub.TakeEvents(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->type, 0x03u);

    // Clear forgets how far the streams were decoded: until the loops
    // publish again, the one second alone.
    feed.hub.Clear();
    feed.Ask({0x04, 0x80});
    feed.hub.TakeEvents(out);
    feed.now += 1001;
    feed.hub.TakeEvents(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->type, 0x04u);

    // Negative (unsettled) times are not published.
    feed.hub.NoteDecodedThrough(CDataManager::Stream::Ask, kStreamClockUnsettled);
    feed.hub.NoteDecodedThrough(CDataManager::Stream::Fsk, kStreamClockUnsettled);
    feed.Ask({0x04, 0x80});
    feed.hub.TakeEvents(out);
    feed.now += 1001;
    feed.hub.TakeEvents(out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(DataManager, DigitalPingAndCepTimeoutEvents) {
    HubFeed feed;
    auto ping = DigitalPingInfo::FromCarrier(0, 62400LL * 60, 5486);
    feed.hub.AddDigitalPing(ping);
    feed.hub.AddCepTimeout();
    const auto events = feed.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->type, EventType::DigitalPing);
    EXPECT_EQ(events[0]->m_direction, Direction::Tx);
    EXPECT_EQ(events[0]->str, SystemTextToQString(ping->common.logData));
    EXPECT_EQ(Text(*events[1]), "Violation: CEP Timeout");
    EXPECT_EQ(events[1]->common.typeString, "Violation");
    EXPECT_EQ(events[1]->common.Summary, "CEP Timeout");
    EXPECT_EQ(events[1]->m_direction, Direction::None);
}

// Blocks the device dropped between two receiver packets: the reader's gap
// becomes one warning event, placed between the packets by its start, with
// the port, the start and the length in its texts and timing.
TEST(DataManager, ASignalGapBecomesAWarningEventWhereItBegan) {
    HubFeed feed;
    feed.Ask({0x01, 120});
    // Five blocks of 200 samples (25 ms) the device never sent.
    feed.askBlocks.Encode(std::vector<uint16_t>(1000, 40), 200);
    feed.Ask({0x01, 121});
    EXPECT_EQ(ReportSignalGaps(feed.hub, feed.askReader), 1);
    EXPECT_EQ(ReportSignalGaps(feed.hub, feed.askReader), 0) << "each gap once";

    const auto events = feed.Take();
    ASSERT_EQ(Types(events), (std::vector<uint32_t>{0x01, EventType::SignalLost, 0x01}));
    const MsgInfo& lost = *events[1];
    const PacketTiming& t = lost.timing;
    EXPECT_GT(t.startTime, events[0]->timing.endTime);
    EXPECT_LT(t.endTime, events[2]->timing.startTime);
    // The lost blocks count as the mean block so far (the packets' last
    // blocks are shorter than 200 samples).
    EXPECT_NEAR(static_cast<double>(t.bitTimesUs), 25000.0, 2500.0);
    EXPECT_EQ(t.endTime - t.startTime, t.bitTimesUs);
    EXPECT_EQ(t.duration, FormatMicroseconds(t.bitTimesUs));
    EXPECT_EQ(lost.common.typeString, "Signal Lost");
    EXPECT_EQ(lost.common.Summary,
              "ASK port, from " + FormatMicroseconds(t.startTime) + " for " + FormatMicroseconds(t.bitTimesUs));
    EXPECT_EQ(Text(lost), "Signal Lost: " + lost.common.Summary);
    EXPECT_EQ(lost.common.logData, Text(lost));
    EXPECT_EQ(lost.eventG.eventCount, 1);
    EXPECT_EQ(lost.eventG.warningCount, 1);
    EXPECT_EQ(lost.eventG.failureCount, 0);
    EXPECT_EQ(lost.m_direction, Direction::None);
    EXPECT_EQ(lost.StartUs(), t.startTime);
}

TEST(PacketLoopSteps, DacStepWindowAndClamp) {
    struct Case {
        int64_t level;
        int range;
        int64_t expected;
        bool changed;
    };
    const Case cases[] = {
        {2000, 2800, 2000, false}, {2000, 3200, 2000, false}, {2000, 3201, 2010, true},
        {2000, 2799, 1990, true},  {2400, 3500, 2400, true},  {1500, 100, 1500, true},
        {2500, 3000, 2400, false},
    };
    for (const Case& c : cases) {
        const DacStepResult r = DacStep(c.level, c.range);
        EXPECT_EQ(r.level, c.expected) << c.level << " " << c.range;
        EXPECT_EQ(r.changed, c.changed) << c.level << " " << c.range;
    }
}

TEST(PacketLoopSteps, AskRunCountGate) {
    for (size_t runs : {size_t{40}, size_t{500}}) {
        CDataManager hub;
        auto burst = std::make_shared<TriggerData>();
        burst->m_runs.resize(runs);
        EXPECT_FALSE(FeedAskBurst(hub, burst).fed) << runs;
    }
    for (size_t runs : {size_t{41}, size_t{499}}) {
        CDataManager hub;
        auto burst = std::make_shared<TriggerData>();
        burst->m_runs.resize(runs);
        burst->m_samples.assign(2000, 1000);
        EXPECT_TRUE(FeedAskBurst(hub, burst).fed) << runs;
    }
}

TEST(PacketLoopSteps, CepTimeoutOnceAfterLastPacketAndPingGating) {
    HubFeed feed;
    feed.flow.Note(10000000);
    CThreadFSK idle;
    EXPECT_FALSE(RunFskPass(feed.hub, idle, feed.flow, 13500).cepTimeout);
    EXPECT_TRUE(RunFskPass(feed.hub, idle, feed.flow, 13501).cepTimeout);
    EXPECT_FALSE(RunFskPass(feed.hub, idle, feed.flow, 20000).cepTimeout);
    // No packet flows since the time-out, dated 3.5 s after the last packet;
    // so is its event.
    EXPECT_EQ(feed.flow.LastMs(), -13500);
    const auto events = feed.Take();
    ASSERT_EQ(Types(events), std::vector<uint32_t>{EventType::CepTimeout});
    EXPECT_EQ(events[0]->StartUs(), 13500000);

    // While decoding is behind the stream nothing is judged, however long
    // the computer took; the stream's clock decides once it settles.
    feed.flow.Reset();
    feed.flow.Note(10000000);
    EXPECT_FALSE(RunFskPass(feed.hub, idle, feed.flow, kStreamClockUnsettled).cepTimeout);
    EXPECT_FALSE(RunFskPass(feed.hub, idle, feed.flow, 13000).cepTimeout);
    EXPECT_EQ(feed.flow.LastMs(), 10000);
}

TEST(PacketLoopSteps, ADecoderBehindTheStreamSeesNoSilenceTheDeviceNeverSent) {
    // Five seconds of Control Errors every 250 ms reach the reader while the
    // ASK loop is held up (a loaded machine): the cut bursts wait.
    HubFeed feed;
    std::atomic<bool> askBusy{false};
    CThreadFSK idle;
    const auto stream = [&](const std::vector<uint16_t>& samples) {
        const std::vector<uint8_t> bytes = feed.askBlocks.Encode(samples, 200);
        feed.askReader.Consume(bytes.data(), bytes.size());
        feed.askReader.Collector().Process();
    };
    for (int packet = 0; packet < 20; ++packet) {
        siggen::AskPacket ce;
        ce.bytes = siggen::QiPacketBytes(0x03, {0x00});
        ce.preambleBits = 15;
        std::vector<uint16_t> samples = feed.askGen.Generate(ce);
        feed.askGen.AppendIdle(10000 - samples.size(), ce.idleLevel, 0.0, samples);
        stream(samples);
    }
    CTriggerCollector& ask = feed.askReader.Collector();
    EXPECT_GT(ask.CutThroughUs(), 4900000);
    EXPECT_EQ(kStreamClockUnsettled, AskStreamNowMs(ask, askBusy));
    feed.flow.Note(0);  // the first packet before the hold-up
    EXPECT_FALSE(RunFskPass(feed.hub, idle, feed.flow, AskStreamNowMs(ask, askBusy)).cepTimeout);

    // The loop catches up: each packet is noted at its own time.
    askBusy = true;
    EXPECT_EQ(kStreamClockUnsettled, AskStreamNowMs(ask, askBusy));
    int packets = 0;
    while (auto burst = ask.Pop()) {
        if (RunAskBurst(feed.hub, feed.flow, burst).bytes > 0) ++packets;
    }
    askBusy = false;
    EXPECT_EQ(20, packets);
    EXPECT_GT(feed.flow.LastMs(), 4700);
    EXPECT_FALSE(RunFskPass(feed.hub, idle, feed.flow, AskStreamNowMs(ask, askBusy)).cepTimeout);

    // Then the receiver falls silent: 3.5 s of the stream on, the time-out.
    std::vector<uint16_t> quiet;
    feed.askGen.AppendIdle(160000, siggen::AskPacket().idleLevel, 0.0, quiet);
    stream(quiet);
    EXPECT_TRUE(RunFskPass(feed.hub, idle, feed.flow, AskStreamNowMs(ask, askBusy)).cepTimeout);
    EXPECT_LT(feed.flow.LastMs(), 0);
}

TEST(PacketLoopSteps, TheFskStreamTimeWaitsForQueuedPingsAndBursts) {
    // A Digital Ping, then a packet: until the loop has taken both, the FSK
    // stream's time is not settled (a ping is ordered by its start too).
    siggen::FskGenerator gen;
    std::vector<uint16_t> periods;
    gen.AppendCarrierOff(100, periods);
    gen.AppendCarrier(65, periods);
    gen.AppendCarrierOff(100, periods);
    gen.AppendCarrier(300, periods);
    gen.AppendPacket(siggen::QiPacketBytes(0x31, {0x0A, 0x14}), periods);
    gen.AppendCarrier(50, periods);
    gen.AppendCarrierOff(100, periods);
    HubFeed feed;
    const std::vector<uint8_t> bytes = feed.fskBlocks.Encode(periods, 64);
    feed.fskReader.Consume(bytes.data(), bytes.size());
    ASSERT_EQ(2u, feed.fskReader.QueuedCount());
    EXPECT_EQ(kStreamClockUnsettled, FskStreamThroughUs(feed.fskReader));
    ASSERT_TRUE(feed.fskReader.PopPacket());
    EXPECT_EQ(kStreamClockUnsettled, FskStreamThroughUs(feed.fskReader));
    ASSERT_TRUE(feed.fskReader.PopDigitalPing());
    EXPECT_GT(FskStreamThroughUs(feed.fskReader), 0);
}

TEST(PacketLoopSteps, PacketFlowAnswersOnTheStreamsClock) {
    PacketFlow flow;
    EXPECT_EQ(0, flow.LastMs());
    EXPECT_TRUE(flow.IsPing(500000));  // nothing flows yet
    flow.Note(2500000);
    EXPECT_EQ(2500, flow.LastMs());
    // An FSK response decoded after a later ASK packet leaves the later time.
    flow.Note(2400000);
    EXPECT_EQ(2500, flow.LastMs());
    // A ping decoded late that ended before the first packet is a ping; a
    // carrier ending while packets flow is power transfer.
    EXPECT_TRUE(flow.IsPing(1100000));
    EXPECT_FALSE(flow.IsPing(2450000));

    // The time-out, noticed at 9 s, happened at 6 s: a response decoded
    // late, from before it, does not restart the flow (so no second time-out
    // follows); a carrier that ended in the flow is still no ping, one after
    // the time-out is.
    int64_t timeoutMs = 0;
    EXPECT_TRUE(flow.TimeOut(9000, [&timeoutMs](int64_t atMs) { timeoutMs = atMs; }));
    EXPECT_EQ(6000, timeoutMs);
    EXPECT_FALSE(flow.TimeOut(9500));
    flow.Note(5000000);
    EXPECT_EQ(-6000, flow.LastMs());
    EXPECT_FALSE(flow.IsPing(5900000));
    EXPECT_TRUE(flow.IsPing(6100000));
    flow.Note(9200000);
    EXPECT_EQ(9200, flow.LastMs());
    EXPECT_FALSE(flow.TimeOut(kStreamClockUnsettled));

    flow.Reset();
    flow.Note(400);  // a packet in the first millisecond still flows
    EXPECT_EQ(1, flow.LastMs());
}
