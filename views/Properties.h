#pragma once

#include "StandardItemMode.h"

#include <QWidget>

#include <memory>
#include <vector>

class MsgInfo;
class PropertyGroup;
class PropertyManager;
class PropertyTreeBrowser;
class QGridLayout;

// The property pane: a read-only two-column tree of the fields of the
// event-tree row clicked last, one titled group per record section, the
// groups chosen by the row's mode. Groups and rows are made once and reused;
// a selection only sets values and re-adds groups. GUI thread only.
class Properties : public QWidget {
    Q_OBJECT
public:
    // The sections, in the order the groups are made.
    enum Section { Common, Device, Group, Packet, PacketTimingSection, Timings, TimingSample, SectionCount };

    explicit Properties(QWidget* parent = nullptr);
    ~Properties() override;

    // Fills and shows the groups of the mode (none for modes outside 1..8
    // and for 3). The record is read, not kept.
    void Show(const MsgInfo& record, StandardItemMode mode);
    // Takes every group off the browser; rows keep their values.
    void ClearAll();
    bool HasFocus() const;

    PropertyTreeBrowser* Browser() const { return m_browser; }
    // The groups in the browser, top to bottom, by section.
    std::vector<Section> ShownSections() const;

private:
    QGridLayout* m_grid = nullptr;
    PropertyTreeBrowser* m_browser = nullptr;
    PropertyManager* m_manager = nullptr;
    std::vector<std::unique_ptr<PropertyGroup>> m_groups;
};
