#pragma once

#include "MsgInfo.h"
#include "StandardItemMode.h"

#include <QIcon>
#include <QStandardItem>

#include <memory>

// One row of the event tree. A leaf shares the event record it shows (the
// record is not copied: a capture holds many thousands of rows). Every other
// row owns a record of its own that adds up the counts and times of the
// events it gathers. A run group also tracks the smallest and largest
// control error of all its members and how many there were, even after old
// leaves have been dropped from it.
class QStandardItemEx : public QStandardItem {
public:
    QStandardItemEx(const QIcon& icon, const QString& text, int mode);
    ~QStandardItemEx() override;

    int Mode() const { return m_mode; }

    // The record the row stands for: the shared event of a leaf, the row's
    // own record otherwise.
    const MsgInfo& Record() const;
    // The row's own record (start, stop, error and group rows fill it),
    // made on first use: leaves, the bulk of the tree, never need one.
    MsgInfo& OwnRecord();
    // Makes the row show a shared event.
    void ShareRecord(std::shared_ptr<const MsgInfo> record) { m_shared = std::move(record); }
    const std::shared_ptr<const MsgInfo>& SharedRecord() const { return m_shared; }

    // Adds the event to this row and then to each ancestor up to the root:
    // a leaf shares it; any other row adds its counts and widens its times.
    void Accumulate(const std::shared_ptr<const MsgInfo>& record);

    // Run groups: takes a member into the value range and the member count.
    // On ties the earlier member stays the smallest/largest.
    void AddRunMember(const std::shared_ptr<const MsgInfo>& record);
    int RunMemberCount() const { return m_run_count; }
    const MsgInfo* RunMinMember() const { return m_run_min.get(); }
    const MsgInfo* RunMaxMember() const { return m_run_max.get(); }

    // The parent row as an event-tree row (all rows of the tree are).
    QStandardItemEx* ParentEx() const;

private:
    void AddToGroup(const MsgInfo& record);

    int m_mode;
    std::shared_ptr<const MsgInfo> m_shared;
    std::unique_ptr<MsgInfo> m_own;
    int m_run_count = 0;
    std::shared_ptr<const MsgInfo> m_run_min;
    std::shared_ptr<const MsgInfo> m_run_max;
};
