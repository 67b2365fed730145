// ask-grid: measures the ASK path over a grid of real-phone signal shapes
// (envelope low-pass, modulated share, bit-rate error, noise, preamble) and
// prints decoded/lost/wrong per cell and per axis.
//
//   ask-grid [--repeats N] [--read SAMPLES] [--all] [--wide]
//
// --all lists every cell; by default only cells with a lost or wrong packet.
// --wide goes past what real phones show, to find where decoding ends.

#include "AskGrid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

// Parses the options, runs every grid cell, prints the cells with problems (or every cell with
// --all), then prints per-axis totals, a low-pass by share table and a grand total.
int main(int argc, char** argv) {
    int repeats = 3;
    std::size_t read = 200;
    bool all = false;
    bool wide = false;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value is matched only when a value follows, otherwise it falls
        // through to the usage message; atoi of a non-number gives 0, which the check below
        // rejects.
        if (!std::strcmp(argv[i], "--repeats") && i + 1 < argc)
            repeats = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--read") && i + 1 < argc)
            read = static_cast<std::size_t>(std::atol(argv[++i]));
        else if (!std::strcmp(argv[i], "--all"))
            all = true;
        else if (!std::strcmp(argv[i], "--wide"))
            wide = true;
        else {
            std::fprintf(stderr, "usage: %s [--repeats N] [--read SAMPLES] [--all] [--wide]\n", argv[0]);
            return 2;
        }
    }
    if (repeats < 1 || read < 1) {
        std::fprintf(stderr, "repeats and read must be positive\n");
        return 2;
    }

    askgrid::Axes axes;
    // The default grid has 6 × 5 × 5 × 3 × 3 = 1350 cells; the wide grid has 5 × 8 × 5 × 4 × 4 =
    // 3200.
    axes.lowPassUs = {0, 10, 20, 30, 40, 50};
    axes.share = {0.40, 0.45, 0.50, 0.55, 0.60};
    axes.rate = {-0.05, -0.025, 0, 0.025, 0.05};
    axes.noise = {0, 10, 20};
    axes.preamble = {4, 11, 25};
    if (wide) {
        axes.lowPassUs = {0, 50, 100, 150, 200};
        axes.share = {0.25, 0.30, 0.35, 0.40, 0.60, 0.65, 0.70, 0.75};
        axes.rate = {-0.15, -0.10, 0, 0.10, 0.15};
        axes.noise = {0, 40, 80, 160};
        axes.preamble = {2, 3, 4, 11};
    }

    std::map<std::string, askgrid::Tally> byAxis;
    std::map<std::pair<double, double>, askgrid::Tally> byTauShare;
    askgrid::Tally total;
    // Each cell gets the next seed, so cells differ in noise while a whole run stays repeatable.
    std::uint32_t seed = 1;
    for (const askgrid::Shape& shape : askgrid::Cells(axes)) {
        const askgrid::CellResult r = askgrid::RunCell(shape, seed++, repeats, read);
        total += r.tally;
        char key[64];
        std::snprintf(key, sizeof key, "tau %2.0f us", shape.lowPassUs);
        // Each cell adds its tally under five keys, one per axis, so the rows for any single axis
        // sum to the total. The map prints the keys in string order.
        byAxis[key] += r.tally;
        std::snprintf(key, sizeof key, "share %.2f", shape.share);
        byAxis[key] += r.tally;
        std::snprintf(key, sizeof key, "rate %+5.1f %%", 100.0 * shape.rate);
        byAxis[key] += r.tally;
        std::snprintf(key, sizeof key, "noise %2.0f", shape.noise);
        byAxis[key] += r.tally;
        std::snprintf(key, sizeof key, "preamble %2d", shape.preamble);
        byAxis[key] += r.tally;
        // The key is the exact double taken from the axes, the same values the table loop below
        // looks up, so the lookups hit; a missing pair reads as a zero tally.
        byTauShare[{shape.lowPassUs, shape.share}] += r.tally;
        if (all || r.tally.lost || r.tally.wrong)
            std::printf("%s\n", askgrid::FormatCell(r).c_str());
    }

    std::printf("\nper axis value: decoded/lost/wrong\n");
    for (const auto& row : byAxis)
        std::printf("  %-16s %d/%d/%d\n", row.first.c_str(), row.second.decoded, row.second.lost, row.second.wrong);

    std::printf("\nlost/wrong by low-pass (rows) and modulated share (columns)\n          ");
    for (double share : axes.share)
        std::printf("  %9.2f", share);
    std::printf("\n");
    for (double tau : axes.lowPassUs) {
        std::printf("  %3.0f us  ", tau);
        for (double share : axes.share) {
            const askgrid::Tally& t = byTauShare[{tau, share}];
            char cell[32];
            std::snprintf(cell, sizeof cell, "%d/%d", t.lost, t.wrong);
            std::printf("  %9s", cell);
        }
        std::printf("\n");
    }
    // Every tallied packet falls into exactly one of the three counts, so their sum is the number
    // of packets.
    std::printf("\ntotal: %d decoded, %d lost, %d wrong of %d packets (%zu-sample reads, %d repeats a cell)\n",
                total.decoded, total.lost, total.wrong, total.decoded + total.lost + total.wrong, read, repeats);
    // Exits with 1 if any packet was lost or wrong and 0 if all decoded; usage errors exit with 2.
    return total.lost || total.wrong ? 1 : 0;
}
