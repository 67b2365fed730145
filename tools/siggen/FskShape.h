#pragma once

namespace siggen {

// How the transmitter's carrier looks on the FSK data port. Each sample is
// the duration of 16 carrier cycles in 60 MHz ticks, 960e6 / f rounded.
struct FskShape {
    // Operating frequency while unmodulated, in Hz (128 kHz -> 7500 ticks,
    // 175 kHz -> 5486 ticks).
    double carrierHz = 128000.0;
    // Modulation depth in ticks per 16 cycles. The Configuration packet's
    // four depths come out near 45, 75, 135 and 255.
    int depthTicks = 75;
    // Modulated period P0 - depth (true: the frequency rises while
    // modulated) or P0 + depth (false).
    bool shorterWhenModulated = true;
    // Standard deviation of Gaussian noise added to each sample, in ticks.
    double noiseTicks = 0.0;
    // Slow drift of the unmodulated period, in ticks per second of signal;
    // the drift accumulates across calls of one generator.
    double driftTicksPerSecond = 0.0;
    // As a device's free-running 60 MHz counter measures them: each sample
    // is the whole ticks between two 16-cycle boundaries, so a period of
    // 5485.71 ticks gives 5486 and 5485 in turn, averaging the true period
    // (false: every sample rounded on its own).
    bool counterTicks = false;
    // Carrier cycles (0-15) by which the device's 16-cycle groups lag the
    // transmitter's switch points: the sample at each change of modulation
    // holds this many cycles of the old period and the rest of the new one.
    int cyclePhase = 0;
};

}  // namespace siggen
