/*
 * Measures FSK decoding across carrier frequency, modulation depth, polarity, noise and counter
 * quantisation. RunCell generates a stream of items, each a packet or a one-byte response pattern
 * followed by a gap. It feeds the stream sample by sample to CFskDemod, whose bursts arrive
 * through Collector, and passes bursts that clear the loop's gates to CFskEdgeSlicer and
 * CFskFilter. Each decoded record is then assigned to an item by the midpoint of its time, and
 * every item is classed as Exact, Flagged, Wrong or Lost.
 */
#include "FskGrid.h"

#include "CFskDemod.h"
#include "CFskEdgeSlicer.h"
#include "CFskFilter.h"
#include "CMsgData.h"
#include "FskGenerator.h"
#include "PulseRun.h"
#include "QiBytes.h"
#include "StreamTimeBase.h"
#include "TriggerData.h"
#include "TriggerFskCallback.h"

#include <cstdio>
#include <memory>

namespace fskgrid {

namespace {

// Gap after each item; half of it, 25 ms, is the boundary used to assign records to items.
constexpr double kGapMs = 50.0;

// The packet loop's gates: bursts of more than 100 samples, 3 to 499
// transitions.
constexpr size_t kMinBurstSamples = 101;
constexpr size_t kMinTransitions = 3;
constexpr size_t kMaxTransitions = 499;

// Only stores bursts; RunCell empties the list after every fed sample.
class Collector : public TriggerFskCallback {
public:
    void OnNotify() override {}
    void OnCarrierInterval(int64_t, int64_t, int64_t) override {}
    void OnPacket(std::shared_ptr<TriggerData> burst) override { bursts.push_back(burst); }

    std::vector<std::shared_ptr<TriggerData>> bursts;
};

// Space-separated uppercase hex of the record's m_data_length bytes.
std::string Hex(const CMsgData& record)
{
    std::string text;
    char pair[4];
    for (int i = 0; i < record.m_data_length; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", record.m_data[i]);
        if (!text.empty())
            text += ' ';
        text += pair;
    }
    return text;
}

// A pattern matches on its kind and bytes alone, while a packet must also carry status NoError.
bool Matches(const Item& item, const CMsgData& record)
{
    if (record.m_is_response != item.pattern)
        return false;
    if (std::vector<uint8_t>(record.m_data, record.m_data + record.m_data_length) != item.bytes)
        return false;
    return item.pattern || record.m_packet_info.Status == "NoError";
}

}  // namespace

std::string CellName(const Cell& cell)
{
    char text[96];
    std::snprintf(text, sizeof text, "depth %d, %.0f kHz, %s, noise %.1f", cell.depthTicks,
                  cell.carrierHz / 1000.0, cell.longer ? "longer" : "shorter", cell.noiseTicks);
    std::string name = text;
    // The counter details appear only for cells that use counter ticks.
    if (cell.counterTicks)
        name += ", counter, phase " + std::to_string(cell.cyclePhase);
    return name;
}

std::vector<Item> Packets()
{
    return {
        {"Identification", siggen::QiPacketBytes(0x30, {0x12, 0x00, 0x4C}), false, true},
        {"Capability", siggen::QiPacketBytes(0x31, {0x1E, 0x00, 0x02}), false, true},
        {"Data not available", siggen::QiPacketBytes(0x00, {0x00}), false, true},
        {"Charge Status", siggen::QiPacketBytes(0x1F, {0x50}), false, true},
        {"0x8F, 9 bytes", siggen::QiPacketBytes(0x8F, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD,
                                                       0xEF, 0xFF}),
         false, true},
    };
}

std::vector<Item> Patterns()
{
    return {
        {"ACK", {0xFF}, true, true},
        {"NAK", {0x00}, true, true},
        {"0x55", {0x55}, true, true},
        {"MPP", {0x88}, true, true},
        {"0x33", {0x33}, true, false},
    };
}

// True only with no stray records and every item Exact.
bool CellResult::AllExact() const
{
    if (stray != 0)
        return false;
    for (const ItemResult& r : items) {
        if (r.outcome != Outcome::Exact)
            return false;
    }
    return true;
}

CellResult RunCell(const Cell& cell, const std::vector<Item>& items, std::uint32_t seed)
{
    siggen::FskShape shape;
    shape.carrierHz = cell.carrierHz;
    shape.depthTicks = cell.depthTicks;
    shape.shorterWhenModulated = !cell.longer;
    shape.noiseTicks = cell.noiseTicks;
    shape.counterTicks = cell.counterTicks;
    shape.cyclePhase = cell.cyclePhase;
    siggen::FskGenerator gen(shape, seed);

    std::vector<uint16_t> samples;
    gen.AppendCarrierOff(100, samples);
    gen.AppendCarrier(300, samples);
    // Each item owns the time from half a gap before it to half a gap
    // before the next one.
    std::vector<int64_t> from;
    for (const Item& item : items) {
        // The item's window opens 25000 µs (kGapMs × 500) before its own start.
        from.push_back(timebase::TicksToUs(static_cast<int64_t>(gen.ElapsedTicks())) -
                       static_cast<int64_t>(kGapMs * 500.0));
        if (item.pattern)
            gen.AppendResponse(item.bytes.at(0), samples);
        else
            gen.AppendPacket(item.bytes, samples);
        gen.AppendCarrier(kGapMs, samples);
    }
    gen.AppendCarrierOff(100, samples);

    CFskDemod demod(110000, 400000);
    demod.SetPolarity(cell.longer ? 1 : 0);
    Collector collector;
    demod.SetCallback(&collector);
    CFskEdgeSlicer slicer;
    CFskFilter filter;
    int64_t tick = 0;
    // Each sample is added to a running tick count, and that count is fed along with the sample.
    for (uint16_t s : samples) {
        tick += s;
        demod.Feed(s, tick);
        for (const std::shared_ptr<TriggerData>& burst : collector.bursts) {
            if (burst->m_samples.size() < kMinBurstSamples)
                continue;
            std::vector<PulseRun> transitions;
            slicer.Slice(*burst, transitions, burst->m_high_period, burst->m_low_period);
            // Only bursts with 3..499 transitions are decoded, and at the carrier frequency the
            // demodulator measured.
            if (transitions.size() >= kMinTransitions && transitions.size() <= kMaxTransitions)
                filter.Decode(transitions, burst, static_cast<int>(demod.CarrierHz()));
        }
        collector.bursts.clear();
    }

    CellResult result;
    result.items.resize(items.size());
    std::vector<int> counts(items.size(), 0);
    std::shared_ptr<CMsgData> record;
    while (filter.Pop(record)) {
        const int64_t middle = (record->m_timing.startTime + record->m_timing.endTime) / 2;
        int at = -1;
        // The record goes to the last item whose window opens at or before its midpoint; a
        // midpoint before the first window is stray.
        for (size_t i = 0; i < from.size() && from[i] <= middle; ++i)
            at = static_cast<int>(i);
        if (at < 0) {
            ++result.stray;
            continue;
        }
        ItemResult& r = result.items[static_cast<size_t>(at)];
        const Item& item = items[static_cast<size_t>(at)];
        if (!r.got.empty())
            r.got += " | ";
        r.got += Hex(*record);
        ++counts[static_cast<size_t>(at)];
        // A second record for an item, or any record for a non-decodable one, makes it Wrong, and
        // later records keep it Wrong.
        if (counts[static_cast<size_t>(at)] > 1 || !item.decodable)
            r.outcome = Outcome::Wrong;
        else if (Matches(item, *record))
            r.outcome = Outcome::Exact;
        else if (!record->m_is_response && record->m_packet_info.Status != "NoError")
            r.outcome = Outcome::Flagged;
        else
            r.outcome = Outcome::Wrong;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // Items with no record are Lost if they were meant to decode, and Exact otherwise.
        if (counts[i] == 0)
            result.items[i].outcome = items[i].decodable ? Outcome::Lost : Outcome::Exact;
    }
    return result;
}

// 4 depths × 5 carriers × 2 polarities × the noise levels given: three noise values make 120
// cells.
std::vector<Cell> Grid(const std::vector<double>& noiseTicks, bool counterTicks, int cyclePhase)
{
    std::vector<Cell> cells;
    for (int depth : {45, 75, 135, 255})
        for (double hz : {110000.0, 128000.0, 175000.0, 205000.0, 360000.0})
            for (bool longer : {false, true})
                for (double noise : noiseTicks)
                    cells.push_back({depth, hz, longer, noise, counterTicks, cyclePhase});
    return cells;
}

}  // namespace fskgrid
