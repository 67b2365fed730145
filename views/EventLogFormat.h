#pragma once

#include <QString>
#include <QTime>

#include <cstdint>

struct TriggerData;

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
    // time: when there is a burst, start + the burst's start in whole
    // milliseconds as "hh:mm:ss.zzz" and a blank (wrapping past midnight).
    // prefix: "Tx " for direction 1, "Rx " for 2, three blanks otherwise.
    static EventLogLine Make(const QTime& start, int number, const QString& text,
                             uint32_t direction, const TriggerData* burst);
};
