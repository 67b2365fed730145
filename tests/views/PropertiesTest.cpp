/*
 * Checks the Properties panel, whose Show picks a list of sections for each StandardItemMode and
 * fills the browser's tree with one titled top-level group per section and one name/value row per
 * field. Shown flattens that tree into one string per group, so the tests compare titles and row
 * text directly. Sample builds a record whose event number and start time lie beyond 32 bits, and
 * the tests check that these values appear whole. Calling Show again replaces the groups rather
 * than adding to them.
 */
#include "Properties.h"

#include "MsgInfo.h"
#include "PropertyTreeBrowser.h"
#include "TreeProperty.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using S = Properties::Section;

// "Title: row=value, row=value" for every group in the browser, top to bottom.
QStringList Shown(const Properties& p) {
    // Reads column 0 of each top-level item as the group title and columns 0 and 1 of its children
    // as name and value, giving for example "Common Properties: EventNumber=9, LogData=, ...".
    QStringList out;
    QTreeWidget* tree = p.Browser()->Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = tree->topLevelItem(i);
        QStringList rows;
        for (int r = 0; r < g->childCount(); ++r) rows << g->child(r)->text(0) + "=" + g->child(r)->text(1);
        out << g->text(0) + ": " + rows.join(", ");
    }
    return out;
}

MsgInfo Sample() {
    MsgInfo r;
    r.common.eventNumber = 4294967301LL;  // beyond 32 bits: shown whole
    r.common.logData = "Rx log";
    r.common.Summary = "sum";
    r.common.typeString = "ControlError ";
    r.device.deviceType = "WPC1.2.4";
    r.device.serialNumber = "01 02 ";
    r.eventG.eventCount = 3;
    r.eventG.FirstEventNumber = 2;
    r.eventG.lastEventNumber = 4;
    r.packet.PacketData = "03 05 06 ";
    r.packet.Status = "NoError";
    r.packet.numbytesInPacket = 3;
    // This value is above the signed 32-bit maximum, and the row check later expects
    // "StartTime=3000000000".
    r.timing.startTime = 3000000000LL;
    r.timing.duration = "00:00:00.010000";
    r.timings.startTime = 100;
    r.timingsample.time = "2026-01-02 10:00:00";
    return r;
}

}  // namespace

TEST(Properties, GroupsByModeTable) {
    struct ModeCase {
        int mode;
        std::vector<S> sections;
        QStringList titles;
    };
    // Modes 3, 0 and 9 show no section at all. Modes 2 and 4 share a layout, and so do 6 and 7,
    // which show a timing-sample group under the same "Timing Properties" title.
    const ModeCase cases[] = {
        {1, {S::Common, S::Packet, S::PacketTimingSection},
         {"Common Properties", "Packet Properties", "Timing Properties"}},
        {2, {S::Group, S::Timings}, {"Event Properties", "Timing Properties"}},
        {3, {}, {}},
        {4, {S::Group, S::Timings}, {"Event Properties", "Timing Properties"}},
        {5, {S::Device, S::Group, S::Timings},
         {"Device Properties", "Event Properties", "Timing Properties"}},
        {6, {S::Common, S::Device, S::TimingSample},
         {"Common Properties", "Device Properties", "Timing Properties"}},
        {7, {S::Common, S::Device, S::TimingSample},
         {"Common Properties", "Device Properties", "Timing Properties"}},
        {8, {S::Common, S::PacketTimingSection}, {"Common Properties", "Timing Properties"}},
        {0, {}, {}},
        {9, {}, {}},
    };
    Properties p;
    const MsgInfo r = Sample();
    p.Show(r, ModeRecord);  // something shown first, so an empty mode must empty it
    for (const ModeCase& c : cases) {
        p.Show(r, StandardItemMode(c.mode));
        EXPECT_EQ(p.ShownSections(), c.sections) << c.mode;
        QStringList titles;
        // section(':', 0, 0) keeps the text before the first colon, which is the group title.
        for (const QString& g : Shown(p)) titles << g.section(':', 0, 0);
        EXPECT_EQ(titles, c.titles) << c.mode;
    }
    // The browser's layout settings are checked after many Show calls to confirm that showing
    // records leaves them unchanged.
    EXPECT_EQ(p.Browser()->GetResizeMode(), PropertyTreeBrowser::ResizeMode::ResizeToContents);
    EXPECT_FALSE(p.Browser()->IsHeaderVisible());
    EXPECT_FALSE(p.Browser()->IsEditable());
}

TEST(Properties, RowsShowTheRecordWholeAndFollowTheNextRecord) {
    Properties p;
    MsgInfo r = Sample();
    p.Show(r, ModeRecord);
    const QStringList shown = Shown(p);
    // In ModeRecord the panel shows the Common, Packet and packet-timing groups, three in all.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], "Common Properties: EventNumber=4294967301, LogData=Rx log, Summary=sum, "
                        "TypeString=ControlError ");
    EXPECT_EQ(shown[1], "Packet Properties: Data Packet Error=, NumBytesInPacket=3, "
                        "PacketData=03 05 06 , PacketStatus=NoError, PreambleCount=0");
    // Fields the sample leaves unset show as 0 or as an empty value, so the row list stays the
    // same for every record.
    EXPECT_EQ(shown[2], "Timing Properties: BitTimeUs=0, CarrierCurrentHz=0, "
                        "Duration=00:00:00.010000, StartTime=3000000000, StartTimeStamp=, "
                        "EndTime=0, EndTimeStamp=");

    r.common.eventNumber = 9;
    r.common.logData.clear();
    // A second Show in the same mode must rewrite the rows: the group count stays 3 and the new
    // event number and empty log data appear.
    p.Show(r, ModeRecord);
    const QStringList again = Shown(p);
    ASSERT_EQ(again.size(), 3);
    EXPECT_TRUE(again[0].startsWith("Common Properties: EventNumber=9, LogData=, "));

    // ModeStart puts the device group second and the timing-sample group last; ModeRoot puts the
    // event group second.
    p.Show(r, ModeStart);
    EXPECT_EQ(Shown(p).last(), "Timing Properties: Time=2026-01-02 10:00:00");
    EXPECT_TRUE(Shown(p)[1].contains("deviceType=WPC1.2.4"));
    p.Show(r, ModeRoot);
    EXPECT_EQ(Shown(p)[1], "Event Properties: EventCount=3, FailureCount=0, FirstEventNumber=2, "
                           "LastEventNumber=4, Phase=, WarningCount=0");
}
