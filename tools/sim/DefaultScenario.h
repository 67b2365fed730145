#pragma once

#include "Scenario.h"

// The built-in traffic of the simulated device, looping: Digital Pings
// while nothing is on the pad; then a ping with Signal Strength,
// Identification, Extended Identification and Configuration; a negotiation
// with the transmitter's Identification and Capability and its ACKs; power
// transfer with Control Error every 250 ms and Received Power (acknowledged)
// every 1.5 s, the first two calibrating; End Power Transfer; then no carrier for 5 s, longer than the
// analyzer's CEP time-out. One pass takes about 22 s of signal time.
Scenario DefaultScenario();
