/*
 * Measures how the ASK decoding path copes with distorted signals. RunCell synthesises a sample
 * stream: carrier off, carrier up, then each SessionPackets packet shaped by a Shape, all
 * repeated, then a tail. It encodes the stream into blocks, feeds them in fixed reads to
 * CThread2K, passes each collected burst within the run-count gate to CPulseExtractor and
 * CDataFilter, and matches the decoded records back to the packets sent by time overlap and bytes.
 * Each packet is tallied as decoded, lost or wrong. Cells expands an Axes grid into shapes, and
 * FormatCell renders one result line.
 */
#include "AskGrid.h"

#include "AskGenerator.h"
#include "AskPacket.h"
#include "BlockEncoder.h"
#include "CDataFilter.h"
#include "CMsgData.h"
#include "CPulseExtractor.h"
#include "CThread2K.h"
#include "DefaultScenario.h"
#include "PulseRun.h"
#include "ScenarioPlayer.h"
#include "TriggerData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace askgrid {

namespace {

// The envelope levels of the simulated front end once its DAC control has
// settled (a 3000-count swing).
constexpr int kRange = 3000;
// Samples before the first packet: no carrier, then the carrier up.
constexpr std::size_t kNoCarrierSamples = 400;
// 1000 samples × 25 µs = 25 ms.
constexpr std::size_t kCarrierUpSamples = 1000;  // 25 ms, as the session waits
// Idle between packets (12 ms, the session's shortest gap) and after the
// last one.
constexpr std::size_t kGapSamples = 480;
// 2000 samples × 25 µs = 50 ms of idle, so the final packet's burst is cut before the stream ends.
constexpr std::size_t kEndSamples = 2000;
// Converts sample indexes into the microsecond times that decoded records carry.
constexpr std::int64_t kUsPerSample = 25;

// Records where each packet sent lies in stream time, so records can be matched back to it.
struct Sent {
    std::size_t packet;  // index into SessionPackets
    std::int64_t startUs;  // first and last edge
    std::int64_t endUs;
};

// Two uppercase hex digits, for example 0x71 gives "71"; the 4-byte buffer holds them plus the
// NUL.
std::string HeaderText(std::uint8_t h) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", h);
    return text;
}

// Builds a space-separated word list with no leading space.
void AddWord(std::string& list, const std::string& word) {
    if (!list.empty())
        list += ' ';
    list += word;
}

}  // namespace

// Built once, on the first call. Only Ask steps with bytes are kept, and only the first step for
// each header byte; seen is indexed by that byte, hence 256 entries.
const std::vector<std::vector<std::uint8_t>>& SessionPackets() {
    static const std::vector<std::vector<std::uint8_t>> packets = [] {
        std::vector<std::vector<std::uint8_t>> out;
        std::vector<bool> seen(256, false);
        for (const ScenarioStep& step : DefaultScenario().steps) {
            if (step.kind != ScenarioStep::Kind::Ask || step.bytes.empty() || seen[step.bytes[0]])
                continue;
            seen[step.bytes[0]] = true;
            out.push_back(step.bytes);
        }
        return out;
    }();
    return packets;
}

CellResult RunCell(const Shape& shape, std::uint32_t seed, int repeats, std::size_t samplesPerRead) {
    CellResult result;
    result.shape = shape;
    const auto& packets = SessionPackets();
    siggen::AskGenerator gen(seed);
    // A separate engine from the generator's, seeded alike, draws the lead lengths so they do not
    // disturb the noise sequence.
    std::mt19937 pick(seed);
    const int idle = ScenarioPlayer::IdleLevel(kRange);
    std::vector<std::uint16_t> samples;
    std::vector<Sent> sent;
    for (int r = 0; r < repeats; ++r) {
        gen.AppendIdle(kNoCarrierSamples, ScenarioPlayer::kNoCarrierLevel, shape.noise, samples);
        gen.AppendIdle(kCarrierUpSamples, idle, shape.noise, samples);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            siggen::AskPacket p;
            p.bytes = packets[i];
            p.preambleBits = shape.preamble;
            p.bitRateDeviation = shape.rate;
            p.noise = shape.noise;
            p.lowPassUs = shape.lowPassUs;
            p.modulatedShare = shape.share;
            p.idleLevel = idle;
            p.modulatedLevel = ScenarioPlayer::ModulatedLevel(kRange);
            // Packets start anywhere within a sample.
            p.leadSamples = 20 + pick() % 20;
            p.trailSamples = kGapSamples;
            // start is taken before Append, from the current length plus the lead; end is taken
            // after Append, minus the trail. For example, 1400 samples and a lead of 25 give 25 ×
            // 1425 = 35625 µs.
            const std::int64_t start = kUsPerSample * static_cast<std::int64_t>(samples.size() + p.leadSamples);
            gen.Append(p, samples);
            sent.push_back({i, start, kUsPerSample * static_cast<std::int64_t>(samples.size() - p.trailSamples)});
        }
    }
    gen.AppendIdle(kEndSamples, idle, shape.noise, samples);

    // The ASK path as the program runs it: reads of one block each, bursts
    // cut after every read, the packet loop's run-count gate, pulse runs,
    // decoder.
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    const std::vector<std::uint8_t> bytes = enc.Encode(samples, samplesPerRead);
    // Each read covers one encoded block: 2 bytes per sample plus 8, so 408 bytes for 200 samples.
    // The final read may be shorter.
    const std::size_t read = 2 * samplesPerRead + 8;
    CThread2K reader;
    CDataFilter filter;
    for (std::size_t at = 0; at < bytes.size(); at += read) {
        // The collector runs only after a read that Consume accepted with a positive count.
        if (reader.Consume(bytes.data() + at, std::min(read, bytes.size() - at)) > 0)
            reader.Collector().Process();
        // Drains every burst cut so far. Bursts with 40 or fewer runs, or with 500 or more, are
        // skipped.
        while (std::shared_ptr<TriggerData> burst = reader.Collector().Pop()) {
            if (burst->m_runs.size() <= 40 || burst->m_runs.size() >= 500)
                continue;
            CPulseExtractor extractor;
            const std::vector<PulseRun> runs = extractor.ExtractTrigger(burst);
            extractor.TrimTrigger(burst, filter.Process(runs, burst, 0, true));
        }
    }

    std::vector<int> good(sent.size(), 0), bad(sent.size(), 0);
    std::shared_ptr<CMsgData> record;
    // Only records with status NoError are judged; any others count neither way.
    while (filter.Pop(record)) {
        if (record->m_packet_info.Status != "NoError")
            continue;
        // The record belongs to a packet its burst overlaps (noise cut with
        // a packet moves the burst's ends), one with its bytes if any.
        const std::int64_t from = record->m_timing.startTime;
        const std::int64_t to = record->m_timing.endTime;
        std::size_t match = sent.size();
        // Among packets whose times overlap the record, the first is kept unless a later one has
        // the same bytes; a byte match ends the search and counts as good.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].endUs < from || sent[i].startUs > to)
                continue;
            const auto& expected = packets[sent[i].packet];
            const bool same = record->m_data_length == static_cast<int>(expected.size()) &&
                              std::equal(expected.begin(), expected.end(), record->m_data);
            if (match == sent.size() || same)
                match = i;
            if (same) {
                ++good[i];
                break;
            }
        }
        // A good-status record that overlaps no packet is wrong and is listed as "--".
        if (match == sent.size()) {
            ++result.tally.wrong;
            AddWord(result.wrong, "--");
        } else if (!good[match]) {
            ++bad[match];
        }
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::string header = HeaderText(packets[sent[i].packet][0]);
        // Any wrong record outweighs a good one, so the packet is tallied once: wrong, then
        // decoded, otherwise lost.
        if (bad[i]) {
            ++result.tally.wrong;
            AddWord(result.wrong, header);
        } else if (good[i]) {
            ++result.tally.decoded;
        } else {
            ++result.tally.lost;
            AddWord(result.lost, header);
        }
    }
    return result;
}

// The last axis varies fastest. The cell count is the product of the axis sizes, and an empty axis
// gives no cells.
std::vector<Shape> Cells(const Axes& axes) {
    std::vector<Shape> cells;
    for (double tau : axes.lowPassUs)
        for (double share : axes.share)
            for (double rate : axes.rate)
                for (double noise : axes.noise)
                    for (int preamble : axes.preamble)
                        cells.push_back({tau, share, rate, noise, preamble});
    return cells;
}

// snprintf truncates to the 160-byte buffer; the lost and wrong lists are appended afterwards with
// no limit.
std::string FormatCell(const CellResult& r) {
    char text[160];
    std::snprintf(text, sizeof text, "tau %2.0f us, share %.2f, rate %+5.1f %%, noise %2.0f, preamble %2d: %d/%d/%d",
                  r.shape.lowPassUs, r.shape.share, 100.0 * r.shape.rate, r.shape.noise, r.shape.preamble,
                  r.tally.decoded, r.tally.lost, r.tally.wrong);
    std::string line = text;
    if (!r.lost.empty())
        line += "  lost: " + r.lost;
    if (!r.wrong.empty())
        line += "  wrong: " + r.wrong;
    return line;
}

}  // namespace askgrid
