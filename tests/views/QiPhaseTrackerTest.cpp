/*
 * Checks, one table row per test, how QiPhaseTracker sorts one message into a phase from its
 * direction, type, text, the current phase and the calibration flag. Each row seeds the phase and
 * the flag, classifies one event, then reads back the returned phase, the flag and the current
 * phase, which must be unchanged. The phases in the table run from 1 to 5. The rows cover each
 * rule and the types that leave the phase where it was.
 */
#include "QiPhaseTracker.h"

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

using viewtest::Event;

namespace {

struct PhaseCase {
    const char* what;
    uint32_t type;
    uint32_t direction;
    const char* text;
    int phase;        // current phase before
    bool calibrating; // flag before
    // Phase Classify must return.
    int expected;
    // Flag expected after classifying; it changes only for a Mode 2 received power.
    bool calibratingAfter;
};

class PhaseRules : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseRules, ClassifiesByDirectionTypeAndState) {
    const PhaseCase& c = GetParam();
    QiPhaseTracker t;
    t.SetPhase(c.phase);
    t.SetCalibrating(c.calibrating);
    // Event builds the message from type, direction and text; only the text rows for type 0x31
    // rely on the text.
    EXPECT_EQ(t.Classify(*Event(c.type, c.direction, QString::fromLatin1(c.text))), c.expected);
    EXPECT_EQ(t.Calibrating(), c.calibratingAfter);
    EXPECT_EQ(t.Phase(), c.phase);  // classifying never moves the phase itself
}

// Direction 1 FSK types give 3 whatever the current phase, while the 240 pattern and the 253 ping
// keep it. Under calibration, control errors and received power 1.2.2 give 4 instead of 5. Only
// text containing "Mode 2", matched case-sensitive, clears the flag.
const PhaseCase kCases[] = {
    {"FSK data not available", 0x00, 1, "", 1, false, 3, false},
    {"FSK identification", 0x30, 1, "", 5, false, 3, false},
    {"FSK capability is not received power", 0x31, 1, "Mode 2", 2, true, 3, true},
    {"Tx pattern keeps the phase", 240, 1, "", 4, true, 4, true},
    {"Tx digital ping keeps the phase", 253, 1, "", 5, false, 5, false},
    {"signal strength", 0x01, 2, "", 5, false, 1, false},
    {"digital ping without direction", 253, 0, "", 3, false, 1, false},
    {"end power transfer outside transfer", 0x02, 2, "", 3, false, 1, false},
    {"end power transfer in transfer", 0x02, 2, "", 5, false, 5, false},
    {"control error", 0x03, 2, "", 3, false, 5, false},
    {"control error calibrating", 0x03, 2, "", 3, true, 4, true},
    {"extended control error calibrating", 0x19, 2, "", 3, true, 4, true},
    {"received power", 0x04, 2, "", 4, true, 5, true},
    {"charge status", 0x05, 2, "", 1, false, 5, false},
    {"hold-off", 0x06, 2, "", 1, false, 2, false},
    {"configuration", 0x51, 2, "", 1, false, 2, false},
    {"identification", 0x71, 2, "", 1, false, 2, false},
    {"extended identification", 0x81, 2, "", 1, false, 2, false},
    {"receiver device status", 258, 0, "", 1, false, 2, false},
    {"general request", 0x07, 2, "", 2, false, 3, false},
    {"renegotiate", 0x09, 2, "", 5, false, 3, false},
    {"specific request", 0x20, 2, "", 2, false, 3, false},
    {"FOD status", 0x22, 2, "", 2, false, 3, false},
    {"WPID most", 0x54, 2, "", 2, false, 3, false},
    {"WPID last", 0x55, 2, "", 2, false, 3, false},
    {"received power 1.2.2 calibrating", 0x31, 2, "Mode 1", 3, true, 4, true},
    {"received power 1.2.2 Mode 2 ends calibration", 0x31, 2, "RP Mode 2 x", 3, true, 4, false},
    {"Mode 2 is case-sensitive", 0x31, 2, "mode 2", 3, true, 4, true},
    {"received power 1.2.2 transfer", 0x31, 2, "Mode 2", 3, false, 5, false},
    {"replayed FSK capability reads as 1.2.2", 0x31, 0, "", 3, true, 4, true},
    {"checksum error keeps the phase", 255, 2, "", 2, false, 2, false},
    {"CEP time-out keeps the phase", 256, 0, "", 5, false, 5, false},
    {"unknown type keeps the phase", 0x99, 2, "", 3, false, 3, false},
};

INSTANTIATE_TEST_SUITE_P(Table, PhaseRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PhaseCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "hold-off" becomes "hold_off"; each what must stay distinct after
                             // this mapping.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
