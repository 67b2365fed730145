#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Json { class Value; }

// One step of simulated Qi traffic. Steps run one after the other; the ASK
// and FSK streams stay aligned in time (the stream a step doesn't use idles
// meanwhile: idle envelope or steady carrier, or no-carrier samples).
struct ScenarioStep {
    enum class Kind {
        Carrier,   // carrier on (at hz when given) for ms
        Off,       // carrier off for ms
        Gap,       // keep the carrier as it is for ms
        Ping,      // carrier on for ms, then off (a Digital Ping)
        Ask,       // a receiver packet (implies carrier on)
        Fsk,       // a transmitter packet (implies carrier on)
        Response,  // a transmitter response pattern (implies carrier on)
    };
    Kind kind = Kind::Gap;
    double ms = 0;
    double hz = 0;                    // 0: keep the current operating frequency
    double driftTicksPerSecond = 0;   // Carrier/Ping: slow drift while on
    std::vector<std::uint8_t> bytes;  // Ask/Fsk: header, message, checksum
    std::uint8_t pattern = 0;         // Response
    // Ask only; negative noise/rise: the scenario's default.
    int preambleBits = 11;
    double bitRateDeviation = 0;
    double noise = -1;
    double riseSamples = -1;
    int depthTicks = 0;               // Fsk/Response; 0: the scenario's default
};

struct Scenario {
    bool loop = true;
    double askNoise = 12;       // counts
    double askRiseSamples = 2;  // samples
    double fskNoiseTicks = 1.5;
    int fskDepthTicks = 75;
    bool fskShorterWhenModulated = true;
    double startHz = 175000;    // operating frequency until a step sets one
    std::vector<ScenarioStep> steps;

    // Parses the JSON form:
    // { "loop": true, "ask": {"noise": 12, "rise": 2},
    //   "fsk": {"noise": 1.5, "depth": 75, "polarity": "shorter"|"longer"},
    //   "steps": [
    //     {"op": "ping", "ms": 65, "hz": 175000},
    //     {"op": "off", "ms": 400},
    //     {"op": "carrier", "ms": 300, "hz": 145000, "drift": 2},
    //     {"op": "gap", "ms": 20},
    //     {"op": "ask", "header": 3, "message": [5], "preamble": 13,
    //      "deviation": 0.02, "noise": 20, "rise": 3, "badChecksum": false},
    //     {"op": "fsk", "header": 48, "message": [1, 2, 3], "depth": 75},
    //     {"op": "response", "pattern": "ACK"},   (ACK, NAK, ND, ATN or a number)
    //     {"op": "repeat", "count": 3, "steps": [ ... ]} ] }
    // Message bytes are padded or cut to the header's length; the checksum
    // is appended. False with a message naming the bad step.
    static bool FromJson(const Json::Value& root, Scenario& out, std::string* error);
    static bool FromText(const std::string& text, Scenario& out, std::string* error);
    static bool FromFile(const std::string& path, Scenario& out, std::string* error);

    // Signal time of one pass, in milliseconds (approximate for packets).
    double DurationMs() const;
};
