/*
 * Builds ASK test envelopes and ideal bit runs, and runs the ASK path in-process. Square, Repeat
 * and Concat compose two-level envelopes from run lengths, while PacketBits and IdealRuns turn
 * packet bytes into bi-phase runs. AskPipeline hands port bytes to its reader one read at a time
 * and decodes the queued bursts after each read. Records pile up in the filter until TakeRecords
 * drains them.
 */
#include "AskTestSignals.h"

#include "AskGenerator.h"
#include "AskPacket.h"
#include "CPulseExtractor.h"
#include "TriggerData.h"

#include <cstdio>

namespace asktest {

std::vector<int> Square(const std::vector<int>& runLengths, int first, int second, bool dither) {
    std::vector<int> out;
    bool atFirst = true;
    for (int n : runLengths) {
        for (int i = 0; i < n; ++i)
            out.push_back((atFirst ? first : second) + (dither ? 5 * static_cast<int>(out.size() % 2) : 0));
        atFirst = !atFirst;
    }
    return out;
}

std::vector<int> Repeat(int length, int n) {
    return std::vector<int>(static_cast<size_t>(n), length);
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<bool> PacketBits(const std::vector<uint8_t>& bytes, int preamble) {
    siggen::AskPacket packet;
    packet.bytes = bytes;
    packet.preambleBits = preamble;
    return siggen::AskGenerator::PacketBits(packet);
}

std::vector<PulseRun> IdealRuns(const std::vector<bool>& bits, int half, int full, int lead, int trail) {
    std::vector<int> lengths{lead};
    for (bool b : bits) {
        if (b) {
            lengths.push_back(half);
            lengths.push_back(half);
        } else {
            lengths.push_back(full);
        }
    }
    lengths.push_back(trail);
    std::vector<PulseRun> runs;
    // Each run's position is the running total of lengths, so it marks the sample just past the
    // run: with lead 100 and half 10 the first runs end at 100, 110, 120.
    int64_t position = 0;
    // The lead run is level 0, and the level toggles with every run after it.
    uint8_t level = 0;
    for (int n : lengths) {
        PulseRun r;
        r.m_length = n;
        position += n;
        r.m_position = position;
        r.m_level = level;
        level ^= 1;
        runs.push_back(r);
    }
    return runs;
}

std::shared_ptr<TriggerData> BurstWithRange(int64_t range, int64_t startUs, int64_t endUs) {
    auto burst = std::make_shared<TriggerData>();
    burst->m_range = range;
    burst->m_start_us = startUs;
    burst->m_end_us = endUs;
    return burst;
}

std::string Hex(const uint8_t* bytes, int count) {
    std::string s;
    // Four chars fit two hex digits, the space and the terminator.
    char b[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(b, sizeof b, "%02X ", bytes[i]);
        s += b;
    }
    return s;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    return Hex(bytes.data(), static_cast<int>(bytes.size()));
}

void AskPipeline::Feed(const std::vector<uint8_t>& bytes, size_t bytesPerRead) {
    // A step of 0 becomes one read of everything; an empty input makes no read at all.
    const size_t step = bytesPerRead == 0 ? bytes.size() : bytesPerRead;
    for (size_t at = 0; at < bytes.size(); at += step) {
        const size_t n = std::min(step, bytes.size() - at);
        // Bursts are cut only after a read that consumed something, but queued bursts are decoded
        // after every read.
        if (m_reader.Consume(bytes.data() + at, n) > 0)
            m_reader.Collector().Process();
        DecodeQueued();
    }
}

void AskPipeline::DecodeQueued() {
    while (std::shared_ptr<TriggerData> burst = m_reader.Collector().Pop()) {
        ++m_bursts;
        if (m_keep)
            m_kept.push_back(std::make_shared<TriggerData>(*burst));
        const size_t runCount = burst->m_runs.size();
        // Bursts outside 41..499 runs still count in m_bursts but are never decoded or trimmed.
        if (runCount <= 40 || runCount >= 500)
            continue;
        CPulseExtractor extractor;
        const std::vector<PulseRun> runs = extractor.ExtractTrigger(burst);
        // The decoded byte count goes on to TrimTrigger, which sizes the raw samples it keeps from
        // it.
        const int n = m_filter.Process(runs, burst, 0, true);
        extractor.TrimTrigger(burst, n);
    }
}

std::vector<std::shared_ptr<CMsgData>> AskPipeline::TakeRecords() {
    std::vector<std::shared_ptr<CMsgData>> out;
    std::shared_ptr<CMsgData> r;
    // The loop ends at the first Pop that returns false, so one call empties the filter's queue.
    while (m_filter.Pop(r))
        out.push_back(r);
    return out;
}

}  // namespace asktest
