#pragma once

// The kind of an event-tree row; the property panel picks its groups by it.
enum StandardItemMode : int {
    ModeNone = 0,
    ModeRecord = 1,            // event leaf (a record), or an info leaf
    ModeControlErrorRun = 2,   // "Control Error" run group
    ModeDigitalPingRun = 3,    // "Digital Ping" run group
    ModePhaseGroup = 4,
    ModeRoot = 5,
    ModeStart = 6,
    ModeStop = 7,
    ModeErrorItem = 8,         // CEP time-out item, or Power Transfer Contract item
};
