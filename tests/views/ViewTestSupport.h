#pragma once

#include "MsgInfo.h"
#include "ViewClock.h"

#include <QString>
#include <QTime>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

// A clock standing still at a chosen time of day.
class FixedClock : public ViewClock {
public:
    explicit FixedClock(QTime time = QTime(10, 0, 0, 0)) : m_time(time) {}
    QTime TimeOfDay() const override { return m_time; }
    std::time_t Now() const override {
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 0;
        tm.tm_mday = 2;
        tm.tm_hour = m_time.hour();
        tm.tm_min = m_time.minute();
        tm.tm_sec = m_time.second();
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }

private:
    QTime m_time;
};

// An event as the data hub makes it: eventCount 1, the text also as logData.
inline std::shared_ptr<MsgInfo> Event(uint32_t type, uint32_t direction, const QString& text) {
    auto e = std::make_shared<MsgInfo>();
    e->type = type;
    e->m_direction = direction;
    e->str = text;
    e->common.logData = text.toStdString();
    e->eventG.eventCount = 1;
    return e;
}

inline std::shared_ptr<MsgInfo> WithBurst(std::shared_ptr<MsgInfo> e, int64_t startUs) {
    auto burst = std::make_shared<TriggerData>();
    burst->m_start_us = startUs;
    burst->m_end_us = startUs + 10000;
    e->m_trigger = burst;
    return e;
}

inline std::shared_ptr<MsgInfo> ControlError(float value, int32_t freqHz) {
    auto e = Event(0x03, 2, QStringLiteral("Control Error %1").arg(double(value)));
    e->packet.controlErrorValue = value;
    e->packet.controlErrorFreq = freqHz;
    return e;
}

// Splits an event file at its zero bytes; a trailing piece without one is
// returned too, so a missing terminator shows up.
inline std::vector<std::string> SplitRecords(const std::string& bytes) {
    std::vector<std::string> records;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t zero = bytes.find('\0', at);
        if (zero == std::string::npos) {
            records.push_back(bytes.substr(at) + "<no zero byte>");
            break;
        }
        records.push_back(bytes.substr(at, zero - at));
        at = zero + 1;
    }
    return records;
}

// A fresh folder for capture files, with a trailing separator as the
// connection folders have.
std::string FreshCaptureDir();

}  // namespace viewtest
