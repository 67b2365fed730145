/*
 * Checks a property tree browser against its manager. Groups show as top-level rows with their
 * sub-properties as children, and value changes show in each row's second column. When the browser
 * is editable, the tree's delegate builds editors that write back through the manager. Each test
 * builds rows through the shared fixture, finds them with ItemOf, and reaches the delegate through
 * model indexes built from each row's place. The tests also cover the sub-property rules,
 * top-level order, read-only behaviour and a manager being deleted.
 */
#include "PropertyManager.h"
#include "PropertyTreeBrowser.h"
#include "TreeProperty.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The model index of a tree row's column, built from the row's place.
QModelIndex IndexOf(QTreeWidget* tree, QTreeWidgetItem* item, int column) {
    // A null item yields an invalid index. A child's index needs its parent's column-0 index. For
    // Number (child 0 of G, top-level row 0), column 1 becomes index(0, 1, index(0, 0)).
    if (!item) return {};
    QTreeWidgetItem* parent = item->parent();
    if (!parent) return tree->model()->index(tree->indexOfTopLevelItem(item), column);
    return tree->model()->index(parent->indexOfChild(item), column, IndexOf(tree, parent, 0));
}

// A browser holding one group "G" with an integer, a boolean and a text row.
struct Fixture {
    PropertyTreeBrowser browser;
    PropertyManager* manager = new PropertyManager(&browser);
    // Members initialise in declaration order, so these must stay below manager, which they call.
    TreeProperty* group = manager->AddGroup("G");
    TreeProperty* number = manager->AddInteger("Number", 7);
    TreeProperty* flag = manager->AddBoolean("Flag");
    TreeProperty* text = manager->AddText("Text", "abc");

    Fixture() {
        // The order of these calls gives the child order checked later: Number 0, Flag 1, Text 2.
        manager->AddSubProperty(group, number);
        manager->AddSubProperty(group, flag);
        manager->AddSubProperty(group, text);
        browser.AddProperty(group);
    }
    QModelIndex ValueIndex(TreeProperty* p) {
        // Column 1 holds the value, and column 0 holds the title.
        return IndexOf(browser.Tree(), browser.ItemOf(p), 1);
    }
};

// Only top-level rows are read, in display order, from their title column.
QStringList RowTitles(const QTreeWidget* tree) {
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) titles << tree->topLevelItem(i)->text(0);
    return titles;
}

}  // namespace

TEST(PropertyTree, ShowsGroupsWithTheirRowsInOrderAndFollowsValues) {
    Fixture f;
    QTreeWidgetItem* g = f.browser.ItemOf(f.group);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->childCount(), 3);
    EXPECT_EQ(g->child(0)->text(0), "Number");
    EXPECT_EQ(g->child(0)->text(1), "7");
    // A boolean shows as the text "False" or "True" and also carries a check state.
    EXPECT_EQ(g->child(1)->text(1), "False");
    EXPECT_EQ(g->child(2)->text(1), "abc");
    EXPECT_TRUE(g->isExpanded());

    // 64-bit values are shown whole, not cut to 32 bits.
    f.manager->SetInteger(f.number, 4294967301LL);
    // 4294967301 is 2^32 + 5, so a value cut to 32 bits would show "5".
    EXPECT_EQ(g->child(0)->text(1), "4294967301");
    EXPECT_EQ(f.number->IntegerValue(), 4294967301LL);
    f.manager->SetBool(f.flag, true);
    EXPECT_EQ(g->child(1)->text(1), "True");
    EXPECT_EQ(g->child(1)->checkState(1), Qt::Checked);
    f.manager->SetText(f.text, "");
    EXPECT_EQ(g->child(2)->text(1), "");  // an empty value keeps its row
}

TEST(PropertyTree, ValueChangedOnlyOnRealChangeAndNeverForGroups) {
    Fixture f;
    int changes = 0;
    QObject::connect(f.manager, &PropertyManager::ValueChanged, [&] { ++changes; });
    // Each of these three calls leaves the count at zero. Setting 7 repeats the current value, the
    // group takes no value, and the text does not parse as an integer.
    f.manager->SetInteger(f.number, 7);
    f.manager->SetValue(f.group, 5);
    f.manager->SetValue(f.number, QString("not a number"));
    EXPECT_EQ(changes, 0);
    // A numeric string is parsed into the integer value and counts as a real change.
    f.manager->SetValue(f.number, QString("12"));
    ASSERT_EQ(changes, 1);
    EXPECT_EQ(f.number->IntegerValue(), 12);
}

TEST(PropertyTree, AddAndRemoveTopLevelKeepOrderAndIgnoreStrangers) {
    Fixture f;
    TreeProperty* second = f.manager->AddGroup("Second");
    TreeProperty* third = f.manager->AddGroup("Third");
    f.browser.AddProperty(second);
    f.browser.AddProperty(third);
    f.browser.AddProperty(second);  // already shown: stays where it is
    EXPECT_EQ(RowTitles(f.browser.Tree()), (QStringList{"G", "Second", "Third"}));

    // Removing a property that is not top level leaves the tree alone, and removing an absent one
    // twice does nothing.
    f.browser.RemoveProperty(f.number);  // not top level
    f.browser.RemoveProperty(second);
    f.browser.RemoveProperty(second);
    EXPECT_EQ(RowTitles(f.browser.Tree()), (QStringList{"G", "Third"}));
    f.browser.RemoveProperty(f.group);
    // Removing a group also drops the rows of its sub-properties.
    EXPECT_EQ(f.browser.ItemOf(f.number), nullptr);
    f.browser.AddProperty(f.group);  // re-added below the others, rows intact
    EXPECT_EQ(RowTitles(f.browser.Tree()), (QStringList{"Third", "G"}));
    EXPECT_EQ(f.browser.ItemOf(f.group)->childCount(), 3);
    // TopLevelProperties follows the display order.
    EXPECT_EQ(f.browser.TopLevelProperties(), (QList<TreeProperty*>{third, f.group}));
}

TEST(PropertyTree, SubPropertyRulesRefuseCyclesStrangersAndSecondParents) {
    PropertyManager a;
    PropertyManager b;
    TreeProperty* g = a.AddGroup("g");
    TreeProperty* h = a.AddGroup("h");
    TreeProperty* other = b.AddText("other");
    EXPECT_TRUE(a.AddSubProperty(g, h));
    // h is already g's child, so putting g under h would close a loop.
    EXPECT_FALSE(a.AddSubProperty(h, g));      // cycle
    EXPECT_FALSE(a.AddSubProperty(g, g));
    EXPECT_FALSE(a.AddSubProperty(g, other));  // another manager's
    TreeProperty* k = a.AddGroup("k");
    EXPECT_FALSE(a.AddSubProperty(k, h));      // h already has a parent
    EXPECT_EQ(h->Parent(), g);
}

TEST(PropertyTree, ReadOnlyBrowserOffersNoEditors) {
    Fixture f;
    QTreeWidgetItem* n = f.browser.ItemOf(f.number);
    // A read-only browser clears both the editable flag and the user-checkable flag.
    EXPECT_FALSE(n->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(f.browser.ItemOf(f.flag)->flags() & Qt::ItemIsUserCheckable);
    // A click on a read-only check box does not reach the value.
    f.browser.ItemOf(f.flag)->setCheckState(1, Qt::Checked);
    EXPECT_FALSE(f.flag->BoolValue());
    EXPECT_EQ(f.browser.Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(PropertyTree, EditorsWriteBackThroughTheManager) {
    Fixture f;
    f.browser.SetEditable(true);
    // The range is set after editing is enabled, and the editor built below still takes it.
    f.manager->SetIntegerRange(f.number, 15, 60);
    QAbstractItemDelegate* d = f.browser.Tree()->itemDelegate();
    QStyleOptionViewItem opt;

    const QModelIndex ni = f.ValueIndex(f.number);
    // The test owns the editor and deletes it at the end of scope.
    std::unique_ptr<QWidget> editor(d->createEditor(f.browser.Tree()->viewport(), opt, ni));
    auto* spin = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 15);
    EXPECT_EQ(spin->maximum(), 60);
    d->setEditorData(spin, ni);
    EXPECT_EQ(spin->value(), 15);  // 7 lies below the range: shown at its bound
    spin->setValue(42);
    // Writing back goes through the manager, so both the property and its row text follow.
    d->setModelData(spin, f.browser.Tree()->model(), ni);
    EXPECT_EQ(f.number->IntegerValue(), 42);
    EXPECT_EQ(f.browser.ItemOf(f.number)->text(1), "42");

    const QModelIndex ti = f.ValueIndex(f.text);
    std::unique_ptr<QWidget> te(d->createEditor(f.browser.Tree()->viewport(), opt, ti));
    auto* line = qobject_cast<QLineEdit*>(te.get());
    ASSERT_NE(line, nullptr);
    d->setEditorData(line, ti);
    EXPECT_EQ(line->text(), "abc");
    // Slashes and spaces pass through unchanged.
    line->setText("/tmp/x y");
    d->setModelData(line, f.browser.Tree()->model(), ti);
    EXPECT_EQ(f.text->TextValue(), "/tmp/x y");

    // Booleans are edited by their check box; groups and titles have no editor.
    f.browser.ItemOf(f.flag)->setCheckState(1, Qt::Checked);
    EXPECT_TRUE(f.flag->BoolValue());
    // A group's value column and any title column get no editor.
    EXPECT_EQ(d->createEditor(f.browser.Tree()->viewport(), opt, f.ValueIndex(f.group)), nullptr);
    EXPECT_EQ(d->createEditor(f.browser.Tree()->viewport(), opt,
                              IndexOf(f.browser.Tree(), f.browser.ItemOf(f.number), 0)),
              nullptr);
}

TEST(PropertyTree, WideIntegerRangeEditsDigitsAndRefusesOutOfRange) {
    Fixture f;
    f.browser.SetEditable(true);
    // The upper bound of 10^10 is beyond a QSpinBox's int range, so the editor is a line edit
    // instead.
    f.manager->SetIntegerRange(f.number, 0, 10000000000LL);
    QAbstractItemDelegate* d = f.browser.Tree()->itemDelegate();
    const QModelIndex ni = f.ValueIndex(f.number);
    std::unique_ptr<QWidget> editor(d->createEditor(f.browser.Tree()->viewport(), {}, ni));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);
    line->setText("5000000000");
    d->setModelData(line, f.browser.Tree()->model(), ni);
    EXPECT_EQ(f.number->IntegerValue(), 5000000000LL);
    // 2 * 10^10 is above the upper bound of 10^10, so it is refused and the value stays at 5 *
    // 10^9.
    line->setText("20000000000");
    d->setModelData(line, f.browser.Tree()->model(), ni);
    EXPECT_EQ(f.number->IntegerValue(), 5000000000LL);
}

TEST(PropertyTree, SubPropertyAddedWhileShownAppearsAndDyingManagerEmptiesBrowser) {
    PropertyTreeBrowser browser;
    // This manager has no parent, so the test deletes it itself below.
    auto* manager = new PropertyManager;
    TreeProperty* g = manager->AddGroup("G");
    browser.AddProperty(g);
    TreeProperty* late = manager->AddInteger("Late", 3);
    // A sub-property added while its group is shown gets a row at once.
    manager->AddSubProperty(g, late);
    ASSERT_NE(browser.ItemOf(late), nullptr);
    EXPECT_EQ(browser.ItemOf(g)->child(0)->text(1), "3");

    delete manager;  // the browser must not keep rows of deleted properties
    EXPECT_EQ(browser.Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(browser.TopLevelProperties().isEmpty());
}

TEST(PropertyTree, HeaderAndResizeSettings) {
    Fixture f;
    // The header starts visible.
    EXPECT_TRUE(f.browser.IsHeaderVisible());
    f.browser.SetHeaderVisible(false);
    EXPECT_FALSE(f.browser.IsHeaderVisible());
    f.browser.SetResizeMode(PropertyTreeBrowser::ResizeMode::ResizeToContents);
    EXPECT_EQ(f.browser.GetResizeMode(), PropertyTreeBrowser::ResizeMode::ResizeToContents);
}
