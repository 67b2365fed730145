/*
 * Wraps the utility clock text as a plain function, so it fits ClockText.
 */
#include "PacketClock.h"

#include "CUtil.h"

std::string LocalClockText() {
    return CUtil::ClockString();
}
