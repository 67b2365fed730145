#pragma once

#include "CMsgData.h"

#include <memory>
#include <string>

namespace packettest {

// A decoder-made record: the bytes given as hex pairs ("51 0A 00"), header
// first, the rest of the 50-byte array zero.
std::shared_ptr<CMsgData> MakeRecord(int kind, const std::string& hexBytes, const std::string& status = "NoError");

// The text the Configuration summary logs, read back from the process log.
std::string ProcessLogText();

}  // namespace packettest
