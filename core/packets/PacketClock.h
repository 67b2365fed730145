#pragma once

#include <functional>
#include <string>

// The time of day that ends a ReceivedPower1_2_2 summary, as
// "hh:mm:ss.mmm". Injectable so that tests and replays get fixed texts.
using ClockText = std::function<std::string()>;

// The local wall clock with milliseconds.
std::string LocalClockText();
