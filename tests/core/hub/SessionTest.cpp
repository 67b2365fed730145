// A whole charging session, generated as the device's two sample streams and
// carried through the readers' parsers, the packet loops' per-burst steps,
// both decoders and the data hub: the backbone of the end-to-end checks.
#include "HubFeed.h"

#include "DefaultScenario.h"
#include "EventCodes.h"
#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "CUtil.h"
#include "SystemText.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

const char* const kSession = R"({
  "loop": false,
  "ask": {"noise": 12, "rise": 2},
  "fsk": {"noise": 1.5, "depth": 75},
  "steps": [
    {"op": "off", "ms": 300},
    {"op": "ping", "ms": 65, "hz": 175000},
    {"op": "off", "ms": 400},
    {"op": "carrier", "ms": 320, "hz": 128000},
    {"op": "ask", "header": 1, "message": [128]},
    {"op": "gap", "ms": 10},
    {"op": "ask", "header": 113, "message": [19, 0, 76, 0, 0, 0, 1]},
    {"op": "gap", "ms": 10},
    {"op": "ask", "header": 129, "message": [1, 2, 3, 4, 5, 6, 7, 8]},
    {"op": "gap", "ms": 10},
    {"op": "ask", "header": 81, "message": [10, 0, 0, 64, 0]},
    {"op": "gap", "ms": 10},
    {"op": "ask", "header": 32, "message": [1, 15]},
    {"op": "gap", "ms": 10},
    {"op": "response", "pattern": "ACK"},
    {"op": "gap", "ms": 20},
    {"op": "fsk", "header": 49, "message": [10, 15, 2]},
    {"op": "gap", "ms": 600},
    {"op": "ask", "header": 3, "message": [253]},
    {"op": "gap", "ms": 200},
    {"op": "ask", "header": 4, "message": [64]},
    {"op": "gap", "ms": 200},
    {"op": "ask", "header": 2, "message": [1]},
    {"op": "gap", "ms": 50},
    {"op": "off", "ms": 4500}
  ]
})";

struct Seen {
    uint32_t type;
    uint32_t direction;
    std::string text;
    std::string bytes;
    // The display tick that released it.
    int tick;
};

// How many 5 ms reads a stream's decoding runs behind (a busy machine): the
// FSK stream's reads reach its reader that many reads late; the ASK loop
// takes its bursts that many reads after they were cut.
struct Lag {
    int askReads = 0;
    int fskReads = 0;
};

// Plays `scenario` through the readers and the loops' steps as the device
// would stream it (5 ms reads, 5 ms of the hub's clock each) and returns the
// events the hub releases on a display tick every 500 ms, then on ticks
// until its queue is empty. Unless `publish` is off, the loops publish how
// far each stream is decoded, as the main window's do.
std::vector<Seen> PlaySession(const Scenario& scenario, int reads, HubFeed& feed, Lag lag = {}, bool publish = true) {
    ScenarioPlayer player(scenario, 11);
    std::atomic<bool> askInHand{false};
    std::deque<std::vector<uint8_t>> fskLagged;
    std::deque<std::pair<int, std::shared_ptr<TriggerData>>> askLagged;  // (read cut, burst)
    std::vector<Seen> seen;
    int tick = 0;
    const auto collect = [&] {
        std::vector<std::shared_ptr<MsgInfo>> out;
        feed.hub.TakeEvents(out);
        for (const auto& e : out)
            seen.push_back({e->type, e->m_direction, QStringToSystemText(e->str), e->packet.PacketData, tick});
        ++tick;
    };

    const uint64_t ticksPerRead = 5 * 60000;
    for (int read = 0; read < reads + lag.askReads + lag.fskReads; ++read) {
        std::vector<uint16_t> ask, fsk;
        player.Take(ticksPerRead * static_cast<uint64_t>(read + 1), ask, fsk);
        const std::vector<uint8_t> askBytes = feed.askBlocks.Encode(ask, 200);
        fskLagged.push_back(feed.fskBlocks.Encode(fsk, 64));
        feed.askReader.Consume(askBytes.data(), askBytes.size());
        feed.askReader.Collector().Process();
        if (fskLagged.size() > static_cast<size_t>(lag.fskReads)) {
            feed.fskReader.Consume(fskLagged.front().data(), fskLagged.front().size());
            fskLagged.pop_front();
        }

        while (auto burst = feed.askReader.Collector().Pop()) askLagged.emplace_back(read, burst);
        while (!askLagged.empty() && askLagged.front().first + lag.askReads <= read) {
            const std::shared_ptr<TriggerData> burst = askLagged.front().second;
            askLagged.pop_front();
            RunAskBurst(feed.hub, feed.flow, burst);
        }
        askInHand = !askLagged.empty();
        const int64_t askUs = AskStreamThroughUs(feed.askReader.Collector(), askInHand);
        if (publish) feed.hub.NoteDecodedThrough(CDataManager::Stream::Ask, askUs);
        // The CEP time-out is judged on the ASK stream's clock once settled.
        const int64_t streamMs = askUs == kStreamClockUnsettled ? askUs : askUs / 1000;
        while (RunFskPass(feed.hub, feed.fskReader, feed.flow, streamMs).tookBurst) {
        }
        if (publish) feed.hub.NoteDecodedThrough(CDataManager::Stream::Fsk, FskStreamThroughUs(feed.fskReader));
        feed.now += 5;
        if (read % 100 == 99) collect();
    }
    for (int i = 0; i < 4; ++i) {
        feed.now += 1100;
        collect();
    }
    return seen;
}

std::string Listing(const std::vector<Seen>& seen) {
    std::string all;
    for (const Seen& s : seen) all += std::to_string(s.type) + " " + s.text + "\n";
    return all;
}

}  // namespace

TEST(Session, GeneratedChargingSessionGivesItsEventsInOrder) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(Scenario::FromText(kSession, scenario, &error)) << error;
    HubFeed feed;
    const std::vector<Seen> seen = PlaySession(scenario, 2200, feed);

    std::vector<uint32_t> types;
    for (const Seen& s : seen) types.push_back(s.type);
    const std::vector<uint32_t> expected = {
        EventType::DigitalPing, 0x01, 0x71, 0x81, 0x51, EventType::ReceiverDeviceStatus,
        EventType::PowerTransferContract, 0x20, EventType::TxPattern, 0x31, 0x03, 0x04, 0x02,
        EventType::CepTimeout};
    ASSERT_EQ(types, expected) << Listing(seen);

    EXPECT_EQ(seen[1].text.rfind("SignalStrength 50%12", 0), 0u) << seen[1].text;
    EXPECT_EQ(seen[5].text, "Receiver Device Status : v1.3, Mfr=0x004c, Dev=0x00000001, MaxPower=5W");
    EXPECT_EQ(seen[8].text, "Pattern: ACK");
    EXPECT_EQ(seen[9].direction, Direction::Tx);
    EXPECT_NE(seen[9].text.find("FSK Guaranteed 5 W, Potential 7.5 W"), std::string::npos) << seen[9].text;
    EXPECT_EQ(seen[10].text.rfind("ControlError -3.0% @12", 0), 0u) << seen[10].text;
    EXPECT_EQ(feed.hub.GetMaxPower(), 7);
}

// The built-in session answers the receiver within tens of milliseconds:
// the transmitter's packets, decoded on their own stream, must still take
// their place among the receiver's packets and the responses by the time
// they were sent, not by when the decoder finished them; also when one
// stream's decoding falls seconds behind the other's.
TEST(Session, TransmitterPacketsAndResponsesStandInSentOrder) {
    Scenario scenario = DefaultScenario();
    scenario.loop = false;
    std::vector<std::string> sent;
    for (const ScenarioStep& step : scenario.steps) {
        if (step.kind == ScenarioStep::Kind::Ask || step.kind == ScenarioStep::Kind::Fsk)
            sent.push_back(CUtil::HexString(step.bytes.data(), static_cast<int>(step.bytes.size())));
        if (step.kind == ScenarioStep::Kind::Response) sent.push_back(CUtil::HexString(&step.pattern, 1));
    }
    const int reads = static_cast<int>(scenario.DurationMs() / 5) + 200;
    for (const Lag lag : {Lag{0, 0}, Lag{0, 400}, Lag{0, 800}, Lag{400, 0}}) {
        HubFeed feed;
        const std::vector<Seen> seen = PlaySession(scenario, reads, feed, lag);
        std::vector<std::string> got;
        size_t pings = 0, pingsFirst = 0;
        for (const Seen& s : seen) {
            if (s.type == EventType::DigitalPing) {
                ++pings;
                pingsFirst += got.empty() ? 1 : 0;
            }
            if (!s.bytes.empty() && s.type != EventType::ReceiverDeviceStatus &&
                s.type != EventType::PowerTransferContract)
                got.push_back(s.bytes);
        }
        // The pings on the empty pad come before the receiver's first packet.
        EXPECT_GT(pings, 0u);
        EXPECT_EQ(pings, pingsFirst) << "FSK " << lag.fskReads * 5 << " ms behind\n" << Listing(seen);
        EXPECT_EQ(sent, got) << "ASK " << lag.askReads * 5 << " ms, FSK " << lag.fskReads * 5 << " ms behind\n"
                             << Listing(seen);
    }
}

// Decoding in time, the wait for the streams changes nothing: every event
// leaves on the same display tick as under the one-second rule alone.
TEST(Session, DecodingInTimeReleasesOnTheSameTicks) {
    Scenario scenario = DefaultScenario();
    scenario.loop = false;
    const int reads = static_cast<int>(scenario.DurationMs() / 5) + 200;
    HubFeed waiting;
    HubFeed plain;
    const std::vector<Seen> withStreams = PlaySession(scenario, reads, waiting);
    const std::vector<Seen> without = PlaySession(scenario, reads, plain, Lag{}, false);
    ASSERT_EQ(withStreams.size(), without.size()) << Listing(withStreams);
    for (size_t i = 0; i < without.size(); ++i) {
        EXPECT_EQ(without[i].tick, withStreams[i].tick) << i << " " << without[i].text;
        EXPECT_EQ(without[i].text, withStreams[i].text) << i;
    }
}
