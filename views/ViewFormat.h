#pragma once

#include <QString>

#include <cstdint>

// Number texts shared by the panes.
class ViewFormat {
public:
    // Truncates toward zero into the int range; NaN gives 0. Statistics come
    // from the device, so a wild value must not be undefined behaviour.
    static int TruncToInt(double value);
    // "%.1f%": one decimal, then a percent sign (-2.5 -> "-2.5%").
    static QString Percent1(double value);
};
