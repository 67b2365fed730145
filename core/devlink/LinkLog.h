#pragma once

#include <string>

// The device link writes no file of its own: it reports rare diagnostics
// through this optional sink. A program that keeps a process log sets the sink
// once at start; without one (the firmware update program) messages are dropped.
// The sink is called from any thread and must be thread-safe.
using LinkLogSink = void (*)(const std::string& message);

void SetLinkLogSink(LinkLogSink sink);
void LinkLog(const std::string& message);
