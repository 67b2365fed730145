#include "DefaultScenario.h"

#include "QiBytes.h"
#include "QiHeaders.h"

namespace {

constexpr double kPingHz = 175000;
constexpr double kPowerHz = 145000;

class Builder {
public:
    explicit Builder(Scenario& s) : m_s(s) {}

    void Timed(ScenarioStep::Kind kind, double ms, double hz = 0, double drift = 0) {
        ScenarioStep step;
        step.kind = kind;
        step.ms = ms;
        step.hz = hz;
        step.driftTicksPerSecond = drift;
        m_s.steps.push_back(step);
    }
    // A receiver packet; returns its length on air in ms (preamble, bits,
    // the player's lead and trailing idle), so callers can keep a period.
    double Ask(std::uint8_t header, std::vector<std::uint8_t> message, int preamble = 11) {
        ScenarioStep step;
        step.kind = ScenarioStep::Kind::Ask;
        step.bytes = siggen::QiPacketBytes(header, message);
        step.preambleBits = preamble;
        m_s.steps.push_back(step);
        const double bits = preamble + 11.0 * step.bytes.size();
        return (20 + 20 * bits + 200) / 40.0;
    }
    void Fsk(std::uint8_t header, std::vector<std::uint8_t> message) {
        ScenarioStep step;
        step.kind = ScenarioStep::Kind::Fsk;
        step.bytes = siggen::QiPacketBytes(header, message);
        m_s.steps.push_back(step);
    }
    void Response(std::uint8_t pattern) {
        ScenarioStep step;
        step.kind = ScenarioStep::Kind::Response;
        step.pattern = pattern;
        m_s.steps.push_back(step);
    }
    void Gap(double ms) { Timed(ScenarioStep::Kind::Gap, ms); }

private:
    Scenario& m_s;
};

}  // namespace

Scenario DefaultScenario() {
    using Kind = ScenarioStep::Kind;
    Scenario s;
    s.loop = true;
    s.startHz = kPingHz;
    Builder b(s);

    // Nothing on the pad: the transmitter pings every half second.
    for (int i = 0; i < 3; ++i) {
        b.Timed(Kind::Ping, 65, kPingHz);
        b.Timed(Kind::Off, 435);
    }

    // A receiver answers the ping and identifies itself.
    b.Timed(Kind::Carrier, 25, kPingHz);
    b.Ask(RxHeader::SignalStrength, {0xB0});
    b.Gap(12);
    b.Ask(RxHeader::Identification, {0x12, 0x00, 0x2A, 0x81, 0x23, 0x45, 0x67});  // Ext set
    b.Gap(12);
    b.Ask(RxHeader::ExtendedIdentification, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    b.Gap(12);
    // Configuration: max power 10 (5 W), window 8/2, Neg set, polarity 0, depth 1.
    b.Ask(RxHeader::Configuration, {0x0A, 0x00, 0x00, 0x42, 0x90});
    // The carrier has been steady well over 300 ms before the first FSK reply.
    b.Gap(60);
    b.Response(0xFF);

    // Negotiation.
    b.Gap(20);
    b.Ask(RxHeader::GeneralRequest, {TxHeader::FSKIdentification});
    b.Gap(10);
    b.Fsk(TxHeader::FSKIdentification, {0x12, 0x00, 0x4C});
    b.Gap(20);
    b.Ask(RxHeader::GeneralRequest, {TxHeader::FSKCapability});
    b.Gap(10);
    b.Fsk(TxHeader::FSKCapability, {0x1E, 0x00, 0x02});
    b.Gap(20);
    b.Ask(RxHeader::SpecificRequest, {0x01, 0x1E});  // guaranteed power
    b.Gap(10);
    b.Response(0xFF);
    b.Gap(20);
    b.Ask(RxHeader::SpecificRequest, {0x00, 0x01});  // end negotiation
    b.Gap(10);
    b.Response(0xFF);
    b.Gap(30);

    // Power transfer at the operating frequency, slowly drifting.
    b.Timed(Kind::Carrier, 60, kPowerHz, 3);
    const std::int8_t errors[] = {6, 3, 1, 0, -1, 0, 2, 0, -2, 1, 0, 0};
    int k = 0;
    for (int block = 0; block < 8; ++block) {
        for (int i = 0; i < 6; ++i) {
            const auto e = static_cast<std::uint8_t>(errors[k++ % 12]);
            double used = b.Ask(RxHeader::ControlError, {e});  // every 250 ms
            if (i == 5) {
                b.Gap(5);
                // Received Power: the first two calibrate (light load, then
                // connected load), the rest report in normal mode.
                const std::uint8_t mode = block == 0 ? 0x01 : block == 1 ? 0x02 : 0x00;
                used += 5 + b.Ask(RxHeader::ReceivedPower1_2_2,
                                  {mode, 0x50, static_cast<std::uint8_t>(0x40 + block)});
                b.Gap(5);
                b.Response(0xFF);
                used += 5 + 40;                               // the ACK and its clean tail
            } else if (i == 2) {
                b.Gap(5);
                used += 5 + b.Ask(RxHeader::ChargeStatus, {static_cast<std::uint8_t>(50 + 5 * block)});
            }
            if (used < 250) b.Gap(250 - used);
        }
    }

    b.Ask(RxHeader::EndPowerTransfer, {0x01});  // charge complete
    b.Gap(20);
    b.Timed(Kind::Off, 5000);
    return s;
}
