/*
 * Shows properties of one or more managers as rows of a two-column tree and keeps the rows in step
 * with them. Each row stores its property pointer in column 1 under Qt::UserRole, and m_items maps
 * each property back to its row. The first property of a manager connects the browser to that
 * manager's signals: value changes refill rows, new sub-properties add rows, and a dying manager
 * takes its rows away. Check-box edits return through itemChanged, and other edits through the
 * delegate.
 */
#include "PropertyTreeBrowser.h"

#include "PropertyEditorDelegate.h"
#include "PropertyManager.h"
#include "TreeProperty.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTreeWidget>

PropertyTreeBrowser::PropertyTreeBrowser(QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 0, 0);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree stays read-only until SetEditable; the delegate decides which kinds get an editor.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setItemDelegate(new PropertyEditorDelegate(m_tree));
    setFocusProxy(m_tree);
    // Carries check-box clicks on boolean rows back to the manager.
    connect(m_tree, &QTreeWidget::itemChanged, this, &PropertyTreeBrowser::OnItemChanged);
}

PropertyTreeBrowser::~PropertyTreeBrowser() {
    // Managers may outlive the browser; stop listening before the items go.
    for (PropertyManager* m : m_managers) disconnect(m, nullptr, this, nullptr);
}

TreeProperty* PropertyTreeBrowser::PropertyOf(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    return static_cast<TreeProperty*>(item->data(1, Qt::UserRole).value<void*>());
}

QTreeWidgetItem* PropertyTreeBrowser::ItemOf(const TreeProperty* property) const {
    return m_items.value(property, nullptr);
}

void PropertyTreeBrowser::Watch(PropertyManager* manager) {
    // One set of connections per manager, however many of its properties are added, so each signal
    // refills a row once.
    if (m_managers.contains(manager)) return;
    m_managers.append(manager);
    connect(manager, &PropertyManager::ValueChanged, this,
            [this](TreeProperty* p, const QVariant&) { OnValueChanged(p); });
    connect(manager, &PropertyManager::SubPropertyAdded, this,
            &PropertyTreeBrowser::OnSubPropertyAdded);
    connect(manager, &PropertyManager::AboutToDeleteProperties, this,
            &PropertyTreeBrowser::OnManagerDying);
}

void PropertyTreeBrowser::FillItem(QTreeWidgetItem* item, const TreeProperty* p) {
    // The setFlags, setText and setCheckState calls below raise itemChanged; the flag tells
    // OnItemChanged that they came from the property and not from the user.
    m_filling = true;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Boolean rows are edited by their check box and the others through the delegate; groups are
    // never edited.
    if (m_editable && p->Kind() != PropertyKind::Group) {
        if (p->Kind() == PropertyKind::Boolean)
            flags |= Qt::ItemIsUserCheckable;
        else
            flags |= Qt::ItemIsEditable;
    }
    item->setFlags(flags);
    item->setText(0, p->Title());
    item->setText(1, p->DisplayText());
    if (p->Kind() == PropertyKind::Boolean)
        item->setCheckState(1, p->BoolValue() ? Qt::Checked : Qt::Unchecked);
    if (p->Kind() == PropertyKind::Group) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
    }
    m_filling = false;
}

QTreeWidgetItem* PropertyTreeBrowser::MakeItem(TreeProperty* p) {
    auto* item = new QTreeWidgetItem;
    item->setData(1, Qt::UserRole, QVariant::fromValue(static_cast<void*>(p)));
    FillItem(item, p);
    m_items.insert(p, item);
    // A child already shown elsewhere in this browser is skipped, so each property has at most one
    // row.
    for (TreeProperty* c : p->SubProperties())
        if (!m_items.contains(c)) item->addChild(MakeItem(c));
    return item;
}

void PropertyTreeBrowser::AddProperty(TreeProperty* property) {
    if (!property || !property->Manager() || m_items.contains(property)) return;
    Watch(property->Manager());
    QTreeWidgetItem* item = MakeItem(property);
    m_top.append(property);
    m_tree->addTopLevelItem(item);
    item->setExpanded(true);
    // Only the top row and its direct children are expanded; deeper rows stay closed.
    for (int i = 0; i < item->childCount(); ++i) item->child(i)->setExpanded(true);
    if (m_resize_mode == ResizeMode::ResizeToContents) m_tree->resizeColumnToContents(0);
}

void PropertyTreeBrowser::ForgetItem(QTreeWidgetItem* item) {
    // Drops the whole sub-tree from m_items so that lookups stop finding rows that are about to be
    // deleted.
    m_items.remove(PropertyOf(item));
    for (int i = 0; i < item->childCount(); ++i) ForgetItem(item->child(i));
}

void PropertyTreeBrowser::RemoveProperty(TreeProperty* property) {
    const int at = m_top.indexOf(property);
    if (at < 0) return;
    QTreeWidgetItem* item = m_items.value(property);
    m_top.removeAt(at);
    ForgetItem(item);
    // Deleting the taken top item deletes its child items with it.
    delete m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
}

void PropertyTreeBrowser::SetHeaderVisible(bool visible) { m_tree->setHeaderHidden(!visible); }

bool PropertyTreeBrowser::IsHeaderVisible() const { return !m_tree->isHeaderHidden(); }

void PropertyTreeBrowser::SetResizeMode(ResizeMode mode) {
    m_resize_mode = mode;
    QHeaderView::ResizeMode m = QHeaderView::Interactive;
    if (mode == ResizeMode::Stretch) m = QHeaderView::Stretch;
    if (mode == ResizeMode::ResizeToContents) m = QHeaderView::ResizeToContents;
    // Only the title column's sizing is set; the value column keeps its own.
    m_tree->header()->setSectionResizeMode(0, m);
}

void PropertyTreeBrowser::SetEditable(bool editable) {
    m_editable = editable;
    m_tree->setEditTriggers(editable ? QAbstractItemView::DoubleClicked |
                                           QAbstractItemView::SelectedClicked |
                                           QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    // Every row is refilled so its flags follow the setting; boolean rows lose their
    // user-checkable flag when the browser turns read-only.
    for (auto it = m_items.begin(); it != m_items.end(); ++it) FillItem(it.value(), it.key());
}

void PropertyTreeBrowser::OnValueChanged(TreeProperty* property) {
    if (QTreeWidgetItem* item = m_items.value(property)) FillItem(item, property);
}

void PropertyTreeBrowser::OnSubPropertyAdded(TreeProperty* parent, TreeProperty* child) {
    QTreeWidgetItem* item = m_items.value(parent);
    // A new child is shown only under a parent this browser shows, and never twice.
    if (!item || m_items.contains(child)) return;
    QTreeWidgetItem* c = MakeItem(child);
    item->addChild(c);
    c->setExpanded(true);
}

void PropertyTreeBrowser::OnManagerDying(PropertyManager* manager) {
    // Walks backward because RemoveProperty shortens m_top. Sub-properties share their parent's
    // manager, so a manager's rows can hang only under its own top rows.
    for (int i = m_top.size() - 1; i >= 0; --i)
        if (m_top[i]->Manager() == manager) RemoveProperty(m_top[i]);
    m_managers.removeAll(manager);
    disconnect(manager, nullptr, this, nullptr);
}

void PropertyTreeBrowser::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != 1) return;
    TreeProperty* p = PropertyOf(item);
    // Clicks are ignored while the browser is read-only. SetBool stores and announces the value,
    // which then refills this row.
    if (!p || p->Kind() != PropertyKind::Boolean || !m_editable) return;
    p->Manager()->SetBool(p, item->checkState(1) == Qt::Checked);
}
