#pragma once

#include <cstdint>

// Signal a data port never delivered: blocks the device dropped (its buffer
// overflowed while the program stalled) or the link lost. Microseconds on
// the stream's capture clock.
struct SignalGap {
    int64_t startUs = 0;
    int64_t lengthUs = 0;
};
