#pragma once

#include "Data.h"

// What the replies to `Identify` on one probed port say about it.
enum class ProbeVerdict {
    None,        // nothing that the update program can use (no reply, a data port)
    Normal,      // the device's control port: normal firmware runs
    BootLoader,  // the device's boot loader
};

// The first frame that identifies the port decides, in order of arrival: a
// frame [0x09, 0x13, ...] is the boot loader; a frame whose second byte is
// 0x11 is the control port whatever its first byte. Frames shorter than two
// bytes identify nothing.
ProbeVerdict ClassifyProbeReplies(const DataList& frames);
