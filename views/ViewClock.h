#pragma once

#include <QTime>

#include <ctime>
#include <memory>

// The wall clock of the event window: the start time of an acquisition, the
// texts of the start and stop items and the time in the capture file names.
// Tests hand in a fixed clock.
class ViewClock {
public:
    virtual ~ViewClock();
    // Local time of day with milliseconds.
    virtual QTime TimeOfDay() const;
    // Calendar time for the second-resolution texts.
    virtual std::time_t Now() const;

    static std::shared_ptr<ViewClock> System();
};
