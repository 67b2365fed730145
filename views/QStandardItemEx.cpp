#include "QStandardItemEx.h"

#include "FormatMicroseconds.h"

QStandardItemEx::QStandardItemEx(const QIcon& icon, const QString& text, int mode)
    : QStandardItem(icon, text), m_mode(mode) {}

QStandardItemEx::~QStandardItemEx() = default;

QStandardItemEx* QStandardItemEx::ParentEx() const {
    return static_cast<QStandardItemEx*>(parent());
}

const MsgInfo& QStandardItemEx::Record() const {
    static const MsgInfo empty;
    if (m_shared) return *m_shared;
    return m_own ? *m_own : empty;
}

MsgInfo& QStandardItemEx::OwnRecord() {
    if (!m_own) m_own = std::make_unique<MsgInfo>();
    return *m_own;
}

void QStandardItemEx::AddToGroup(const MsgInfo& r) {
    MsgInfo& own = OwnRecord();
    EventGroup& g = own.eventG;
    if (g.FirstEventNumber == 0) g.FirstEventNumber = r.eventG.FirstEventNumber;
    g.lastEventNumber = r.eventG.lastEventNumber;
    g.eventCount += r.eventG.eventCount;
    g.failureCount += r.eventG.failureCount;
    g.warningCount += r.eventG.warningCount;
    EventTimings& t = own.timings;
    if (t.startTime == 0) {
        t.startTime = r.timing.startTime;
        t.startTimeStamp = r.timing.startTimeStamp;
    }
    t.endTime = r.timing.endTime;
    t.endTimeStamp = r.timing.endTimeStamp;
    t.duration = FormatMicroseconds(t.endTime - t.startTime);
}

void QStandardItemEx::Accumulate(const std::shared_ptr<const MsgInfo>& record) {
    if (!record) return;
    for (QStandardItemEx* item = this; item; item = item->ParentEx()) {
        if (item->m_mode == ModeRecord)
            item->m_shared = record;
        else
            item->AddToGroup(*record);
    }
}

void QStandardItemEx::AddRunMember(const std::shared_ptr<const MsgInfo>& record) {
    if (!record) return;
    ++m_run_count;
    const float v = record->packet.controlErrorValue;
    if (!m_run_min || v < m_run_min->packet.controlErrorValue) m_run_min = record;
    if (!m_run_max || v > m_run_max->packet.controlErrorValue) m_run_max = record;
}
