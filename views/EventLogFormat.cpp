/*
 * Builds one event line in its pane form and its file form from the capture start time, an event
 * number, a text and a direction.
 */
#include "EventLogFormat.h"

#include "EventCodes.h"

namespace {
constexpr int64_t kMsPerDay = 24LL * 3600 * 1000;
}

EventLogLine EventLogFormat::Make(const QTime& start, int number, const QString& text,
                                  uint32_t direction, std::optional<int64_t> startUs) {
    QString time;
    if (startUs) {
        // Reduce first: addMSecs takes an int and the stream clocks are 64-bit.
        const int64_t ms = (*startUs / 1000) % kMsPerDay;
        time = start.addMSecs(int(ms)).toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ');
    }
    QString prefix = QStringLiteral("   ");
    if (direction == Direction::Tx) prefix = QStringLiteral("Tx ");
    if (direction == Direction::Rx) prefix = QStringLiteral("Rx ");
    EventLogLine line;
    line.pane = time + prefix + QStringLiteral("[%1] %2").arg(number).arg(text);
    if (direction == Direction::Tx)
        line.file = time + QStringLiteral(" FSK ") + line.pane;
    else if (direction == Direction::Rx)
        line.file = time + QStringLiteral(" ASK ") + line.pane;
    else
        line.file = line.pane;
    return line;
}
