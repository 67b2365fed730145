#pragma once

#include "DeviceInfo.h"

#include <string>

// The log box's lines about the device's record ("Current Info:" block): the
// firmware version and build date, or "none" for erased flash (0xFF).
std::string CurrentInfoText(const DeviceInfo& record);

// The log box's lines about the carried image ("New Info:" block, after the
// blank lines that separate it).
std::string NewInfoText();
