#pragma once

#include "SimOptions.h"

#include <string>
#include <vector>

// The command line of sniffer-sim (arguments without the program name).
// Returns false with a message for anything it doesn't understand; sets
// help when --help was asked for.
bool ParseSimCommandLine(const std::vector<std::string>& args, SimOptions& options, bool& help,
                         std::string* error);

// The text --help prints.
std::string SimUsage();
