#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Transmitter traffic generated at one modulation depth, carrier, polarity
// and noise, decoded by the FSK path as the program runs it (demodulator,
// edge slicer, decoder, with the packet loop's gates), and every item sent
// compared with what came out. The grid test and the fsk-grid measurement
// tool share it.
namespace fskgrid {

struct Cell {
    int depthTicks = 75;       // ticks per 16 carrier cycles
    double carrierHz = 128000.0;
    bool longer = false;       // modulation lengthens the period (polarity 1)
    double noiseTicks = 0.0;   // Gaussian, per sample
    // As a device's counter measures (siggen::FskShape): whole ticks between
    // 16-cycle boundaries, and the sample at each switch mixed by this phase.
    bool counterTicks = false;
    int cyclePhase = 0;
};

std::string CellName(const Cell& cell);

// One item of traffic, sent after steady carrier.
struct Item {
    std::string name;
    std::vector<std::uint8_t> bytes;  // a packet: header to checksum; a pattern: its byte
    bool pattern = false;
    // False for what the decoder must not produce anything for.
    bool decodable = true;
};

// The transmitter packets and the response patterns the decoder is to
// produce (ACK, NAK, 0x55, MPP), and 0x33, which it must refuse.
std::vector<Item> Packets();
std::vector<Item> Patterns();

enum class Outcome {
    Exact,  // one record with the bytes sent (or, for a refused item, none)
    Lost,   // no record
    Wrong,    // a record with other bytes or kind, given as good, or more than one
    Flagged,  // a packet record with other bytes, marked "Error"
};

struct ItemResult {
    Outcome outcome = Outcome::Lost;
    std::string got;  // the records' bytes, for the report
};

struct CellResult {
    std::vector<ItemResult> items;  // one per item, in order
    // Records that fell between the items.
    int stray = 0;

    bool AllExact() const;
};

// Generates the items (each after 50 ms of carrier, the stream opened by
// 300 ms of carrier and closed by 100 ms without), decodes them and sorts
// the records to the items by time.
CellResult RunCell(const Cell& cell, const std::vector<Item>& items, std::uint32_t seed = 1);

// The measured grid: depths 45, 75, 135, 255 x carriers 110, 128, 175,
// 205, 360 kHz x both polarities x the given noise levels, every cell
// measured as `counter` says.
std::vector<Cell> Grid(const std::vector<double>& noiseTicks, bool counterTicks = false,
                       int cyclePhase = 0);

}  // namespace fskgrid
