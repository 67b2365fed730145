/*
 * Builds the property pane's seven groups once, in Section order, so a group's index in m_groups
 * equals its Section value. Show takes every group off the browser. It then writes the record's
 * fields into the groups that kModeGroups lists for the mode and adds them back in that order,
 * which becomes their order top to bottom. Fill writes rows by position, so each case must set its
 * fields in the same order, and with the same integer or text kind, as the constructor added that
 * group's rows.
 */
#include "Properties.h"

#include "MsgInfo.h"
#include "PropertyGroup.h"
#include "PropertyManager.h"
#include "PropertyTreeBrowser.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QTreeWidget>

namespace {

// The groups of each mode, top to bottom (index = mode).
const std::vector<Properties::Section> kModeGroups[] = {
    {},
    {Properties::Common, Properties::Packet, Properties::PacketTimingSection},
    {Properties::Group, Properties::Timings},
    {},
    {Properties::Group, Properties::Timings},
    {Properties::Device, Properties::Group, Properties::Timings},
    {Properties::Common, Properties::Device, Properties::TimingSample},
    {Properties::Common, Properties::Device, Properties::TimingSample},
    {Properties::Common, Properties::PacketTimingSection},
};

// Row indexes count up from 0 in the order the constructor added the group's rows: for Packet, row
// 0 is "Data Packet Error" and row 4 is "PreambleCount". An index past the group's rows makes the
// vector's at() in PropertyGroup throw std::out_of_range. SectionCount has no group and sets
// nothing.
void Fill(PropertyGroup& g, Properties::Section section, const MsgInfo& r) {
    int i = 0;
    switch (section) {
    case Properties::Common:
        g.SetInteger(i++, r.common.eventNumber);
        g.SetText(i++, r.common.logData);
        g.SetText(i++, r.common.Summary);
        g.SetText(i++, r.common.typeString);
        break;
    case Properties::Device:
        g.SetText(i++, r.device.bootLoaderVersion);
        g.SetText(i++, r.device.deviceType);
        g.SetText(i++, r.device.firmwareBuildDate);
        g.SetText(i++, r.device.firewareVersion);
        g.SetText(i++, r.device.hardwareVersion);
        g.SetText(i++, r.device.serialNumber);
        g.SetText(i++, r.device.softwareVersion);
        break;
    case Properties::Group:
        g.SetInteger(i++, r.eventG.eventCount);
        g.SetInteger(i++, r.eventG.failureCount);
        g.SetInteger(i++, r.eventG.FirstEventNumber);
        g.SetInteger(i++, r.eventG.lastEventNumber);
        g.SetText(i++, r.eventG.phase);
        g.SetInteger(i++, r.eventG.warningCount);
        break;
    case Properties::Packet:
        g.SetText(i++, r.packet.dataPacketError);
        g.SetInteger(i++, r.packet.numbytesInPacket);
        g.SetText(i++, r.packet.PacketData);
        g.SetText(i++, r.packet.Status);
        g.SetInteger(i++, r.packet.premambleCount);
        break;
    case Properties::PacketTimingSection:
        g.SetInteger(i++, r.timing.bitTimesUs);
        g.SetInteger(i++, r.timing.carrierCurrentHz);
        g.SetText(i++, r.timing.duration);
        g.SetInteger(i++, r.timing.startTime);
        g.SetText(i++, r.timing.startTimeStamp);
        g.SetInteger(i++, r.timing.endTime);
        g.SetText(i++, r.timing.endTimeStamp);
        break;
    case Properties::Timings:
        g.SetText(i++, r.timings.duration);
        g.SetInteger(i++, r.timings.startTime);
        g.SetText(i++, r.timings.startTimeStamp);
        g.SetInteger(i++, r.timings.endTime);
        g.SetText(i++, r.timings.endTimeStamp);
        break;
    case Properties::TimingSample:
        g.SetText(i++, r.timingsample.time);
        break;
    case Properties::SectionCount:
        break;
    }
}

}  // namespace

Properties::Properties(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("EventProperties"));
    resize(407, 394);
    setWindowTitle(QCoreApplication::translate("EventProperties", "EventProperties"));
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(6);
    m_grid->setContentsMargins(11, 11, 11, 11);
    m_browser = new PropertyTreeBrowser(this);
    m_browser->setObjectName(QStringLiteral("qttreepropertybrowser"));
    m_grid->addWidget(m_browser, 0, 0, 1, 1);
    m_browser->SetHeaderVisible(false);
    m_manager = new PropertyManager(m_browser);

    // m_groups owns each group through a unique_ptr; the returned raw pointer is used only to add
    // that group's rows right after.
    auto make = [&](const char* title) {
        m_groups.emplace_back(new PropertyGroup(m_manager, m_browser, QString::fromLatin1(title)));
        return m_groups.back().get();
    };
    PropertyGroup* g = make("Common Properties");
    g->AddIntegerRow("EventNumber");
    g->AddTextRow("LogData");
    g->AddTextRow("Summary");
    g->AddTextRow("TypeString");
    g = make("Device Properties");
    for (const char* t : {"BootLoaderVersion", "deviceType", "FirewareBuildDate", "FirewareVersion",
                          "HardwareVersion", "SerialNumber", "SoftwareVersion"})
        g->AddTextRow(QString::fromLatin1(t));
    g = make("Event Properties");
    g->AddIntegerRow("EventCount");
    g->AddIntegerRow("FailureCount");
    g->AddIntegerRow("FirstEventNumber");
    g->AddIntegerRow("LastEventNumber");
    g->AddTextRow("Phase");
    g->AddIntegerRow("WarningCount");
    g = make("Packet Properties");
    g->AddTextRow("Data Packet Error");
    g->AddIntegerRow("NumBytesInPacket");
    g->AddTextRow("PacketData");
    g->AddTextRow("PacketStatus");
    g->AddIntegerRow("PreambleCount");
    g = make("Timing Properties");
    g->AddIntegerRow("BitTimeUs");
    g->AddIntegerRow("CarrierCurrentHz");
    g->AddTextRow("Duration");
    g->AddIntegerRow("StartTime");
    g->AddTextRow("StartTimeStamp");
    g->AddIntegerRow("EndTime");
    g->AddTextRow("EndTimeStamp");
    // Three groups share the title "Timing Properties": PacketTimingSection, Timings (this one)
    // and TimingSample, told apart only by their rows.
    g = make("Timing Properties");
    g->AddTextRow("Duration");
    g->AddIntegerRow("StartTime");
    g->AddTextRow("StartTimeStamp");
    g->AddIntegerRow("EndTime");
    g->AddTextRow("EndTimeStamp");
    g = make("Timing Properties");
    g->AddTextRow("Time");
}

// The groups leave the browser before the manager they were made with is deleted.
Properties::~Properties() {
    ClearAll();
    delete m_manager;
    m_manager = nullptr;
}

void Properties::ClearAll() {
    for (auto& g : m_groups) g->RemoveFromBrowser();
}

// Mode 5, for example, shows Device, Event and the Timings group, in that order. Modes 0 and 3,
// and any value outside 1..8, leave the browser empty because ClearAll has already run. Groups not
// listed for the mode keep their old values while hidden.
void Properties::Show(const MsgInfo& record, StandardItemMode mode) {
    ClearAll();
    if (mode >= 1 && mode <= 8) {
        for (Section s : kModeGroups[mode]) {
            Fill(*m_groups[size_t(s)], s, record);
            m_groups[size_t(s)]->AddToBrowser();
        }
    }
    // Set after every Show, including when no group was added.
    m_browser->SetResizeMode(PropertyTreeBrowser::ResizeMode::ResizeToContents);
}

// Only the browser's tree widget is asked; focus on the pane widget itself is not checked.
bool Properties::HasFocus() const {
    return m_browser->Tree()->hasFocus();
}

// Walks the browser's top-level properties in display order and matches each one to a group by its
// group property. The result therefore follows the browser, not kModeGroups, and a top-level
// property that belongs to no group is skipped.
std::vector<Properties::Section> Properties::ShownSections() const {
    std::vector<Section> shown;
    for (TreeProperty* top : m_browser->TopLevelProperties())
        for (size_t i = 0; i < m_groups.size(); ++i)
            if (m_groups[i]->GroupProperty() == top) shown.push_back(Section(i));
    return shown;
}
