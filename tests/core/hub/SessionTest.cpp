// A whole charging session, generated as the device's two sample streams and
// carried through the readers' parsers, the packet loops' per-burst steps,
// both decoders and the data hub: the backbone of the end-to-end checks.
#include "HubFeed.h"

#include "EventCodes.h"
#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "SystemText.h"

#include <gtest/gtest.h>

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
};

}  // namespace

TEST(Session, GeneratedChargingSessionGivesItsEventsInOrder) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(Scenario::FromText(kSession, scenario, &error)) << error;
    ScenarioPlayer player(scenario, 11);

    HubFeed feed;
    std::vector<Seen> seen;
    const auto collect = [&] {
        std::vector<std::shared_ptr<MsgInfo>> out;
        feed.hub.TakeEvents(out);
        for (const auto& e : out) seen.push_back({e->type, e->m_direction, QStringToSystemText(e->str)});
    };

    // 5 ms reads, as the port readers do; a display tick every 500 ms.
    const uint64_t ticksPerRead = 5 * 60000;
    for (int read = 0; read < 2200; ++read) {
        std::vector<uint16_t> ask, fsk;
        player.Take(ticksPerRead * static_cast<uint64_t>(read + 1), ask, fsk);
        const std::vector<uint8_t> askBytes = feed.askBlocks.Encode(ask, 200);
        const std::vector<uint8_t> fskBytes = feed.fskBlocks.Encode(fsk, 64);
        feed.askReader.Consume(askBytes.data(), askBytes.size());
        feed.askReader.Collector().Process();
        feed.fskReader.Consume(fskBytes.data(), fskBytes.size());

        while (auto burst = feed.askReader.Collector().Pop()) {
            if (FeedAskBurst(feed.hub, burst).bytes > 0) feed.lastPacketMs = feed.now;
        }
        while (RunFskPass(feed.hub, feed.fskReader, feed.lastPacketMs, feed.now).tookBurst) {
        }
        feed.now += 5;
        if (read % 100 == 99) collect();
    }
    for (int i = 0; i < 4; ++i) {
        feed.now += 1100;
        collect();
    }

    std::vector<uint32_t> types;
    for (const Seen& s : seen) types.push_back(s.type);
    const std::vector<uint32_t> expected = {
        EventType::DigitalPing, 0x01, 0x71, 0x81, 0x51, EventType::ReceiverDeviceStatus,
        EventType::PowerTransferContract, 0x20, EventType::TxPattern, 0x31, 0x03, 0x04, 0x02,
        EventType::CepTimeout};
    ASSERT_EQ(types, expected) << [&] {
        std::string all;
        for (const Seen& s : seen) all += std::to_string(s.type) + " " + s.text + "\n";
        return all;
    }();

    // FSK packet events carry no burst: they keep their arrival place, which
    // the long gap after the capability packet makes its time order too.
    EXPECT_EQ(seen[1].text.rfind("SignalStrength 50%12", 0), 0u) << seen[1].text;
    EXPECT_EQ(seen[5].text, "Receiver Device Status : v1.3, Mfr=0x004c, Dev=0x00000001, MaxPower=5W");
    EXPECT_EQ(seen[8].text, "Pattern: ACK");
    EXPECT_EQ(seen[9].direction, Direction::Tx);
    EXPECT_NE(seen[9].text.find("FSK Guaranteed 5 W, Potential 7.5 W"), std::string::npos) << seen[9].text;
    EXPECT_EQ(seen[10].text.rfind("ControlError -3.0% @12", 0), 0u) << seen[10].text;
    EXPECT_EQ(feed.hub.GetMaxPower(), 7);
}
