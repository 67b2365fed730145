#include "FskGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char* OutcomeName(fskgrid::Outcome outcome)
{
    switch (outcome) {
    case fskgrid::Outcome::Exact:
        return "exact";
    case fskgrid::Outcome::Lost:
        return "lost";
    case fskgrid::Outcome::Flagged:
        return "other bytes, marked Error";
    default:
        return "wrong";
    }
}

// Every modulation depth a receiver can ask for, at carriers across the
// band, in both polarities, clean and with noise, measured as a counter
// does (with the sample at each switch mixed): every packet and every
// pattern the decoder produces comes out exactly once with the bytes sent,
// 0x33 never, and nothing else.
TEST(FskGrid, EveryPacketAndPatternDecodesExactlyAndNothingIsInvented)
{
    std::vector<fskgrid::Item> items = fskgrid::Packets();
    for (const fskgrid::Item& p : fskgrid::Patterns())
        items.push_back(p);
    std::vector<fskgrid::Cell> cells = fskgrid::Grid({0.0});
    for (const fskgrid::Cell& cell : fskgrid::Grid({1.5}, true, 3))
        cells.push_back(cell);
    for (const fskgrid::Cell& cell : fskgrid::Grid({5.0}, true, 8))
        cells.push_back(cell);
    for (const fskgrid::Cell& cell : cells) {
        SCOPED_TRACE(fskgrid::CellName(cell));
        const fskgrid::CellResult result = fskgrid::RunCell(cell, items);
        EXPECT_EQ(result.stray, 0);
        ASSERT_EQ(result.items.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(result.items[i].outcome, fskgrid::Outcome::Exact)
                << items[i].name << " came out " << OutcomeName(result.items[i].outcome) << ": ["
                << result.items[i].got << "]";
        }
    }
}

}  // namespace
