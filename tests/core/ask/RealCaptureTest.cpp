#include "AskTestSignals.h"
#include "BlockEncoder.h"
#include "CMsgData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using asktest::AskPipeline;
using asktest::Hex;

namespace {

// The demodulated line of the capture: the level of the first run and the
// run lengths in microseconds.
struct Line {
    int firstLevel = 0;
    std::vector<int64_t> runs;
};

Line ReadLine() {
    const std::string text =
        testsupport::ReadFile(testsupport::SourceDir() + "/tests/data/ask/gpmq8005a-nexus5.runs");
    std::istringstream in(text);
    Line line;
    std::string word;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        if (word == "first-level") {
            in >> line.firstLevel;
            continue;
        }
        line.runs.push_back(std::stoll(word));
    }
    return line;
}

// The line as the device's envelope: one sample every 25 us, each the share
// of its 25 us that the line spent high, scaled between two levels, plus
// Gaussian noise.
std::vector<uint16_t> Envelope(const Line& line, int low, int high, double noise, uint32_t seed) {
    std::vector<uint16_t> out;
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, noise);
    int64_t edge = 0;     // end of the current run, us
    size_t run = 0;
    int level = line.firstLevel;
    int64_t total = 0;
    for (int64_t r : line.runs)
        total += r;
    for (int64_t t = 0; t + 25 <= total; t += 25) {
        int64_t highUs = 0;
        for (int64_t at = t; at < t + 25;) {
            while (run < line.runs.size() && edge + line.runs[run] <= at) {
                edge += line.runs[run++];
                level ^= 1;
            }
            const int64_t end = std::min<int64_t>(t + 25, edge + line.runs[run]);
            if (level)
                highUs += end - at;
            at = end;
        }
        double v = low + (high - low) * static_cast<double>(highUs) / 25.0 + (noise > 0 ? gauss(random) : 0.0);
        out.push_back(static_cast<uint16_t>(std::max(0.0, std::min(4095.0, v + 0.5))));
    }
    return out;
}

const std::vector<std::string>& Expected() {
    static const std::vector<std::string> packets = [] {
        std::vector<std::string> p;
        for (const char* s : {"03 10 13 ", "03 10 13 ", "03 10 13 ", "04 1A 1E ", "03 10 13 ", "03 10 13 ",
                              "03 10 13 ", "03 10 13 ", "03 10 13 ", "03 10 13 ", "03 10 13 ", "04 1A 1E ",
                              "03 10 13 ", "03 10 13 ", "03 10 13 ", "03 10 13 ", "03 10 13 ", "03 10 13 ",
                              "03 10 13 ", "04 18 1C ", "03 10 13 ", "03 10 13 ", "03 1E 1D ", "03 1E 1D "})
            p.push_back(s);
        return p;
    }();
    return packets;
}

}  // namespace

// A real receiver's capture played as an envelope stream: all 24 packets
// come out with their bytes, in order, whichever way round the levels lie
// and however the reads are paced.
TEST(RealCaptureTest, AllPacketsDecode) {
    const Line line = ReadLine();
    ASSERT_GT(line.runs.size(), 4000u);
    struct Case {
        int low, high;
        double noise;
        size_t samplesPerRead;
    };
    for (Case c : {Case{600, 3400, 40, 200}, Case{3500, 500, 80, 450}, Case{3400, 600, 0, 0}}) {
        const auto samples = Envelope(line, c.low, c.high, c.noise, 11);
        siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
        AskPipeline pipe;
        pipe.Feed(enc.Encode(samples, 200), 2 * (c.samplesPerRead ? c.samplesPerRead + 4 : 0));
        std::vector<std::string> good;
        std::ostringstream others;
        for (const auto& r : pipe.TakeRecords()) {
            const std::string hex = Hex(r->m_data, r->m_data_length);
            if (r->m_packet_info.Status == "NoError")
                good.push_back(hex);
            else
                others << hex << "| ";
        }
        EXPECT_EQ(good, Expected()) << "levels " << c.low << "/" << c.high << " noise " << c.noise
                                    << " reads of " << c.samplesPerRead << "; error records: " << others.str();
    }
}
