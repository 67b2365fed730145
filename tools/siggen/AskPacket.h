#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace siggen {

// One receiver packet as the ASK data port would show it: the envelope of
// the load modulation, 12-bit samples 25 us apart. Bits are 20 samples
// (2 kbit/s) before the rate deviation.
struct AskPacket {
    // Everything after the preamble: header, message and checksum byte
    // (QiPacketBytes builds them, with a wrong checksum on request). Each byte
    // goes out as start 0, data LSB first, odd parity, stop 1.
    std::vector<std::uint8_t> bytes;
    // Number of ONE bits before the first start bit (11..25 is usual; a
    // receiver may send as few as 4).
    int preambleBits = 11;
    // Relative bit-rate error: +0.04 sends 4 % faster (shorter bits).
    double bitRateDeviation = 0.0;
    // Envelope level between packets and the other level the modulation
    // switches to; either may be the higher one. 0..4095.
    int idleLevel = 3500;
    int modulatedLevel = 500;
    // Standard deviation of additive Gaussian noise, in sample counts.
    double noise = 0.0;
    // Time a level change takes, in samples (linear ramp); 0 is a clean step.
    double riseSamples = 0.0;
    // Time constant of a first-order low-pass on the envelope, in
    // microseconds (a real envelope detector's RC; 0..50 is what phones
    // show); 0 leaves the envelope unfiltered.
    double lowPassUs = 0.0;
    // Share of a ONE bit spent at the modulated level (0.5: equal halves).
    // Real receivers hold the modulated level shorter: every run at that
    // level loses (0.5 - share) of a bit, the runs at the idle level gain it.
    double modulatedShare = 0.5;
    // Idle samples before the first preamble edge and after the last bit.
    // The trailing idle closes the burst for the reader, so it stays >= 200.
    std::size_t leadSamples = 100;
    std::size_t trailSamples = 200;
};

}  // namespace siggen
