#pragma once

#include <cstdint>
#include <vector>

// One bench-test operating point. A duty point (mode 0) uses `duty`, a
// frequency point (mode 1) `freq`; `diff` is only set on a passed
// measurement, for the test log.
struct CTestPoint {
    float volate = 0.0f;   // supply voltage, V
    float current = 0.0f;  // supply current, A
    float duty = 0.0f;     // duty cycle, %
    float freq = 0.0f;     // operating frequency, kHz
    int32_t mode = 0;      // 0 duty point, 1 frequency point
    float diff = 0.0f;     // relative error of a passed measurement
};

using TestPointList = std::vector<CTestPoint>;
