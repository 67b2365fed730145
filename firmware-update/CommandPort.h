#pragma once

#include "Data.h"

// The device port as the write sequence sees it: whole frames out, complete
// received frames in. The window adapts its serial port to this; tests use a
// scripted one. GUI thread only.
class CommandPort {
public:
    virtual ~CommandPort() = default;
    // Writes one whole frame; returns the bytes written, 0 when the port is closed.
    virtual int Write(const unsigned char* bytes, int length) = 0;
    // Moves every complete frame received so far, oldest first, to the end of
    // `frames`, without waiting.
    virtual void TakeFrames(DataList& frames) = 0;
};
