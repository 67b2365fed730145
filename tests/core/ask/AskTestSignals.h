#pragma once

#include "CDataFilter.h"
#include "CMsgData.h"
#include "CThread2K.h"
#include "PulseRun.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Small signal builders and the ASK path as the program runs it, for the
// ASK tests.
namespace asktest {

// A two-level envelope: run lengths in samples, the level toggling after
// each run, starting at `first`. With `dither` every other sample is five
// counts higher (a trace of the noise every real envelope has): a perfectly
// flat level never restarts the edge finder's trackers, so that a step after
// more than 200 flat samples is taken for a lone edge at once and reported
// twice (see LoneEdgeWaitsTwoHundredSamples).
std::vector<int> Square(const std::vector<int>& runLengths, int first = 3500, int second = 500, bool dither = true);

// Run lengths repeated: n runs of `length`.
std::vector<int> Repeat(int length, int n);
std::vector<int> Concat(std::initializer_list<std::vector<int>> parts);

// The bits a packet sends: `preamble` ONEs, then each byte as start 0,
// data LSB first, odd parity, stop 1.
std::vector<bool> PacketBits(const std::vector<uint8_t>& bytes, int preamble = 11);

// The ideal pulse runs of a bit sequence in differential bi-phase (a ONE
// two half runs, a ZERO one full run), between a lead and a trail run.
std::vector<PulseRun> IdealRuns(const std::vector<bool>& bits, int half = 10, int full = 20, int lead = 100,
                                int trail = 60);

// A burst record with the given amplitude range (the decoder's gate).
std::shared_ptr<TriggerData> BurstWithRange(int64_t range, int64_t startUs = 1000000, int64_t endUs = 1004500);

std::string Hex(const uint8_t* bytes, int count);
std::string Hex(const std::vector<uint8_t>& bytes);

// The ASK path from port bytes to packet records, run in-process the way
// the program runs it: the sample reader parses what each read delivers and
// cuts bursts after it; the packet loop takes bursts with 41..499 runs,
// extracts their runs, decodes them and trims their raw samples.
class AskPipeline {
public:
    // Feeds the port bytes in reads of `bytesPerRead` (0: all at once),
    // cutting bursts after every read and decoding them as they come.
    void Feed(const std::vector<uint8_t>& bytes, size_t bytesPerRead);
    // Decodes the bursts queued so far.
    void DecodeQueued();

    std::vector<std::shared_ptr<CMsgData>> TakeRecords();
    CThread2K& Reader() { return m_reader; }
    CDataFilter& Filter() { return m_filter; }
    size_t BurstsSeen() const { return m_bursts; }
    std::vector<std::shared_ptr<TriggerData>>& Bursts() { return m_kept; }
    void KeepBursts(bool keep) { m_keep = keep; }

private:
    CThread2K m_reader;
    CDataFilter m_filter;
    size_t m_bursts = 0;
    bool m_keep = false;
    std::vector<std::shared_ptr<TriggerData>> m_kept;
};

}  // namespace asktest
