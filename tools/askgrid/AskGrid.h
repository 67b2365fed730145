#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Measures how the analyzer's ASK path (burst cutter, pulse extraction,
// decoder) reads receiver packets whose signal is shaped as real phones
// shape it: the envelope low-passed, the modulated halves shorter or
// longer, the bit rate off, short or long preambles, noise. Each cell of a
// grid sends the receiver packets of the simulated device's default session
// (one of each header, in session order, after the carrier comes up) and
// counts, per packet, whether it came out with its bytes, not at all, or as
// other bytes reported good.
namespace askgrid {

struct Shape {
    double lowPassUs = 0.0;  // envelope low-pass time constant
    double share = 0.5;      // modulated share of a ONE bit
    double rate = 0.0;       // relative bit-rate error (+0.05: 5 % fast)
    double noise = 0.0;      // Gaussian noise, sample counts (swing 3000)
    int preamble = 11;       // preamble ONE bits
};

struct Tally {
    int decoded = 0;
    int lost = 0;
    int wrong = 0;  // a record reported good with other bytes, or on no packet

    Tally& operator+=(const Tally& o) {
        decoded += o.decoded;
        lost += o.lost;
        wrong += o.wrong;
        return *this;
    }
};

struct CellResult {
    Shape shape;
    Tally tally;
    std::string lost;   // headers lost, "71 81" (a header once per repeat)
    std::string wrong;  // headers read wrong
};

// The default session's receiver packets, one per header, in session order
// (header, message, checksum).
const std::vector<std::vector<std::uint8_t>>& SessionPackets();

// Sends the session `repeats` times (each with its own noise) through the
// ASK path in reads of `samplesPerRead` samples and tallies every packet.
CellResult RunCell(const Shape& shape, std::uint32_t seed, int repeats = 1, std::size_t samplesPerRead = 200);

// A grid: every combination of the values given.
struct Axes {
    std::vector<double> lowPassUs;
    std::vector<double> share;
    std::vector<double> rate;
    std::vector<double> noise;
    std::vector<int> preamble;
};
std::vector<Shape> Cells(const Axes& axes);

// One line per cell: its shape and "decoded/lost/wrong", plus the headers
// lost or wrong.
std::string FormatCell(const CellResult& r);

}  // namespace askgrid
