#pragma once

#include <cstdint>
#include <functional>

// Milliseconds since the system started, wrapping after about 49.7 days.
// The clock of every reply wait, time-out and event age.
std::uint32_t TickCount();

// Milliseconds from `since` to `now`, correct across the wrap: always take
// differences of TickCount values through this (unsigned 32-bit arithmetic).
inline std::uint32_t TickElapsed(std::uint32_t since, std::uint32_t now) { return now - since; }

// A millisecond clock that classes take in their constructor, so tests can
// start it just below the wrap.
using TickClock = std::function<std::uint32_t()>;
