#pragma once

#include "MsgInfo.h"
#include "PackedRecord.h"
#include "StandardItemMode.h"

#include <QIcon>
#include <QStandardItem>

#include <memory>

// One row of the event tree. A leaf shares the event record it shows when the
// record has no burst; otherwise it keeps the record packed, without the
// burst (a capture holds many thousands of rows, and neither a whole copy of
// the record nor the burst's samples may cost that many times). Every other
// row owns a record of its own that adds up the counts of the events it
// gathers and spans their times. A run group also tracks the smallest and
// largest control error of all its members and how many there were, even
// after old leaves have been dropped from it.
class QStandardItemEx : public QStandardItem {
public:
    QStandardItemEx(const QIcon& icon, const QString& text, int mode);
    ~QStandardItemEx() override;

    int Mode() const { return m_mode; }

    // The record the row stands for: the event of a leaf, the row's own
    // record otherwise. A packed leaf unpacks it on first use and keeps it.
    const MsgInfo& Record() const;
    // The row's own record (start, stop, error and group rows fill it),
    // made on first use: leaves, the bulk of the tree, never need one.
    MsgInfo& OwnRecord();
    // Makes the row show a shared event.
    void ShareRecord(std::shared_ptr<const MsgInfo> record) { m_shared = std::move(record); }
    const std::shared_ptr<const MsgInfo>& SharedRecord() const { return m_shared; }

    // Adds the event to this row and then to each ancestor up to the root:
    // a leaf keeps it (shared, or packed without its burst); any other row
    // adds its counts and widens its times.
    void Accumulate(const std::shared_ptr<const MsgInfo>& record);

    // A run member's control error value (percent) and frequency (Hz).
    struct RunValue {
        float value = 0.0f;
        int32_t frequency = 0;
    };
    // Run groups: takes a member into the value range and the member count.
    // On ties the earlier member stays the smallest/largest.
    void AddRunMember(const MsgInfo& record);
    int RunMemberCount() const { return m_run_count; }
    // Meaningful once RunMemberCount() > 0.
    const RunValue& RunMin() const { return m_run_min; }
    const RunValue& RunMax() const { return m_run_max; }

    // The parent row as an event-tree row (all rows of the tree are).
    QStandardItemEx* ParentEx() const;

private:
    // What a group adds up before anything asks for its whole record: most
    // run groups are never asked, and a whole record costs many times this.
    struct GroupTally {
        EventGroup eventG;
        EventTimings timings;
    };

    void AddToGroup(const MsgInfo& record);
    // Makes the row's own record, taking over the tally so far.
    void MakeOwn() const;

    int m_mode;
    int m_run_count = 0;
    std::shared_ptr<const MsgInfo> m_shared;
    PackedRecord m_packed;
    // A group's record; for a packed leaf, the record once unpacked.
    mutable std::unique_ptr<MsgInfo> m_own;
    mutable std::unique_ptr<GroupTally> m_tally;
    RunValue m_run_min;
    RunValue m_run_max;
};
