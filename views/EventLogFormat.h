#pragma once

#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

// One event-log line in its two forms.
struct EventLogLine {
    // As kept in the log pane: [time ]prefix[number] text.
    QString pane;
    // As written to the event log file (without the line end): for Tx and Rx
    // the time, " FSK " or " ASK ", then the pane line; else the pane line.
    QString file;
};

class EventLogFormat {
public:
    // time: when the event has a start time (its burst's, or a transmitter
    // packet's own, in µs), start + that time in whole milliseconds as
    // "hh:mm:ss.zzz" and a blank (wrapping past midnight).
    // prefix: "Tx " for Direction::Tx, "Rx " for Direction::Rx, three blanks
    // otherwise.
    static EventLogLine Make(const QTime& start, int number, const QString& text,
                             uint32_t direction, std::optional<int64_t> startUs);
};
