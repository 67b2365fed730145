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
    if (!m_own && !m_packed.Empty()) m_own = std::make_unique<MsgInfo>(m_packed.Unpack());
    if (!m_own && m_tally) MakeOwn();
    return m_own ? *m_own : empty;
}

void QStandardItemEx::MakeOwn() const {
    if (m_own) return;
    m_own = std::make_unique<MsgInfo>();
    if (m_tally) {
        m_own->eventG = std::move(m_tally->eventG);
        m_own->timings = std::move(m_tally->timings);
        m_tally.reset();
    }
}

MsgInfo& QStandardItemEx::OwnRecord() {
    MakeOwn();
    return *m_own;
}

namespace {

// Widens a group's span to take a time (us) and its stamp. 0 is no time (a
// record without times, or one its file held out of range) and moves
// nothing. Records may come in any order: the span runs from the earliest to
// the latest time seen, so it never runs backwards; on a tie the earlier
// record keeps the start and the later one takes the end.
void Widen(EventTimings& t, int64_t us, const std::string& stamp) {
    if (us == 0) return;
    if (t.startTime == 0 || us < t.startTime) {
        t.startTime = us;
        t.startTimeStamp = stamp;
    }
    if (t.endTime == 0 || us >= t.endTime) {
        t.endTime = us;
        t.endTimeStamp = stamp;
    }
}

}  // namespace

void QStandardItemEx::AddToGroup(const MsgInfo& r) {
    if (!m_own && !m_tally) m_tally = std::make_unique<GroupTally>();
    EventGroup& g = m_own ? m_own->eventG : m_tally->eventG;
    if (g.FirstEventNumber == 0) g.FirstEventNumber = r.eventG.FirstEventNumber;
    g.lastEventNumber = r.eventG.lastEventNumber;
    g.eventCount += r.eventG.eventCount;
    g.failureCount += r.eventG.failureCount;
    g.warningCount += r.eventG.warningCount;
    EventTimings& t = m_own ? m_own->timings : m_tally->timings;
    Widen(t, r.timing.startTime, r.timing.startTimeStamp);
    Widen(t, r.timing.endTime, r.timing.endTimeStamp);
    t.duration = FormatMicroseconds(t.endTime - t.startTime);
}

void QStandardItemEx::Accumulate(const std::shared_ptr<const MsgInfo>& record) {
    if (!record) return;
    for (QStandardItemEx* item = this; item; item = item->ParentEx()) {
        if (item->m_mode == ModeRecord) {
            // A burst would keep its samples alive as long as the row.
            if (record->m_trigger) {
                item->m_shared.reset();
                item->m_own.reset();
                item->m_packed = PackedRecord(*record);
            } else {
                item->m_shared = record;
            }
        } else
            item->AddToGroup(*record);
    }
}

void QStandardItemEx::AddRunMember(const MsgInfo& record) {
    const RunValue v{record.packet.controlErrorValue, record.packet.controlErrorFreq};
    const bool first = m_run_count == 0;
    ++m_run_count;
    if (first || v.value < m_run_min.value) m_run_min = v;
    if (first || v.value > m_run_max.value) m_run_max = v;
}
