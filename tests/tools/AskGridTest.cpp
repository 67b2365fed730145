// Real phones' ASK signals through the analyzer's ASK path: the corners and
// the middle of the signal-shape grid (the full grid: the ask-grid tool).

#include "AskGrid.h"

#include <gtest/gtest.h>

// Every packet of the default session decodes exactly, none is lost and no
// other bytes are reported good, with the envelope low-passed (0..50 us),
// the modulated halves 40..60 % of a bit, the bit rate 5 % off either way,
// noise up to 20 counts and preambles of 4 to 25 bits.
TEST(AskGridTest, RealPhoneShapesDecodeExactly) {
    std::vector<askgrid::Shape> cells;
    // The corners of low-pass x share x rate, each with one noise and one
    // preamble length, so that both ends of those meet every corner.
    uint32_t k = 0;
    for (double tau : {0.0, 50.0})
        for (double share : {0.40, 0.60})
            for (double rate : {-0.05, 0.05}) {
                cells.push_back(askgrid::Shape{tau, share, rate, k % 2 ? 20.0 : 0.0, k % 3 == 0 ? 4 : 25});
                ++k;
            }
    // The measured phone (20 us, short modulated halves, a little slow) and
    // the middle of the grid.
    cells.push_back(askgrid::Shape{20, 0.40, -0.05, 20, 11});
    cells.push_back(askgrid::Shape{20, 0.45, 0.0, 10, 11});
    cells.push_back(askgrid::Shape{30, 0.55, 0.025, 10, 4});
    uint32_t seed = 1;
    for (const askgrid::Shape& shape : cells) {
        const askgrid::CellResult r = askgrid::RunCell(shape, seed++);
        EXPECT_EQ(r.tally.lost, 0) << askgrid::FormatCell(r);
        EXPECT_EQ(r.tally.wrong, 0) << askgrid::FormatCell(r);
        EXPECT_EQ(r.tally.decoded, static_cast<int>(askgrid::SessionPackets().size())) << askgrid::FormatCell(r);
    }
}
