// fsk-grid: decodes generated transmitter traffic over the grid of
// modulation depths, carriers, polarities and noise levels and prints, per
// cell, how each packet and response pattern came out.
//
//   fsk-grid [--noise a,b,...] [--seeds n] [--counter] [--phase p] [--failures]
//
// --counter measures the samples as a device's counter does, --phase p
// (0-15 cycles) mixes the sample at each switch of the modulation.
// --seeds n repeats every cell with n noise seeds (a cell counts as exact
// only when all are); --failures lists what a cell that is not exact gave.

#include "FskGrid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

char Mark(fskgrid::Outcome outcome)
{
    switch (outcome) {
    case fskgrid::Outcome::Exact:
        return '.';
    case fskgrid::Outcome::Lost:
        return 'L';
    case fskgrid::Outcome::Flagged:
        return 'E';
    default:
        return 'W';
    }
}

std::vector<double> ParseList(const char* text)
{
    std::vector<double> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        values.push_back(std::atof(part.c_str()));
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<double> noise = {0.0, 1.5, 5.0};
    int seeds = 1;
    bool failures = false;
    bool counter = false;
    int phase = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--noise") && i + 1 < argc) {
            noise = ParseList(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) {
            seeds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--failures")) {
            failures = true;
        } else if (!std::strcmp(argv[i], "--counter")) {
            counter = true;
        } else if (!std::strcmp(argv[i], "--phase") && i + 1 < argc) {
            phase = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--noise a,b,...] [--seeds n] [--counter] [--phase p] "
                         "[--failures]\n",
                         argv[0]);
            return 2;
        }
    }

    std::vector<fskgrid::Item> items = fskgrid::Packets();
    const size_t packetCount = items.size();
    for (const fskgrid::Item& p : fskgrid::Patterns())
        items.push_back(p);

    std::printf("| depth | kHz | polarity | noise | packets exact |");
    for (size_t i = packetCount; i < items.size(); ++i)
        std::printf(" %s |", items[i].name.c_str());
    std::printf(" lost | error | wrong |\n|---|---|---|---|---|");
    for (size_t i = packetCount; i < items.size(); ++i)
        std::printf("---|");
    std::printf("---|---|---|\n");

    int cellsExact = 0;
    int cellCount = 0;
    int totalLost = 0;
    int totalWrong = 0;
    int totalFlagged = 0;
    std::string failureText;
    for (const fskgrid::Cell& cell : fskgrid::Grid(noise, counter, phase)) {
        // Per item: the worst outcome over the seeds.
        std::vector<fskgrid::Outcome> worst(items.size(), fskgrid::Outcome::Exact);
        int lost = 0;
        int flagged = 0;
        int wrong = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            const fskgrid::CellResult r = fskgrid::RunCell(cell, items, static_cast<uint32_t>(seed));
            wrong += r.stray;
            for (size_t i = 0; i < items.size(); ++i) {
                const fskgrid::Outcome o = r.items[i].outcome;
                if (o == fskgrid::Outcome::Lost)
                    ++lost;
                if (o == fskgrid::Outcome::Flagged)
                    ++flagged;
                if (o == fskgrid::Outcome::Wrong)
                    ++wrong;
                if (o != fskgrid::Outcome::Exact) {
                    if (worst[i] != fskgrid::Outcome::Wrong)
                        worst[i] = o;
                    if (failures)
                        failureText += fskgrid::CellName(cell) + ", seed " + std::to_string(seed) +
                                       ": " + items[i].name + " gave [" + r.items[i].got + "]\n";
                }
            }
        }
        int packetsExact = 0;
        for (size_t i = 0; i < packetCount; ++i)
            packetsExact += worst[i] == fskgrid::Outcome::Exact;
        std::printf("| %d | %.0f | %s | %.1f | %d/%zu |", cell.depthTicks, cell.carrierHz / 1000.0,
                    cell.longer ? "longer" : "shorter", cell.noiseTicks, packetsExact, packetCount);
        for (size_t i = packetCount; i < items.size(); ++i)
            std::printf(" %c |", Mark(worst[i]));
        std::printf(" %d | %d | %d |\n", lost, flagged, wrong);
        ++cellCount;
        totalLost += lost;
        totalWrong += wrong;
        totalFlagged += flagged;
        const bool exact = lost == 0 && flagged == 0 && wrong == 0;
        cellsExact += exact;
    }
    std::printf("\ncells exact: %d of %d; items lost: %d, marked Error: %d, wrong: %d (%d seed%s per "
                "cell; . exact, L lost, E other bytes marked Error, W wrong or invented)\n",
                cellsExact, cellCount, totalLost, totalFlagged, totalWrong, seeds,
                seeds == 1 ? "" : "s");
    if (failures && !failureText.empty())
        std::printf("\n%s", failureText.c_str());
    return 0;
}
