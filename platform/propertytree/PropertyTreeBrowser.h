#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

class PropertyManager;
class QTreeWidget;
class QTreeWidgetItem;
class TreeProperty;

// A two-column tree (title, value) showing properties of one or more
// managers. Read-only by default; SetEditable turns on in-place editors for
// the value column (spin box or validated line for integers, check box for
// booleans, line edit for texts) that write back through the manager.
// A property is shown at most once per browser. GUI thread only.
class PropertyTreeBrowser : public QWidget {
    Q_OBJECT
public:
    enum class ResizeMode { Interactive, Stretch, ResizeToContents };

    explicit PropertyTreeBrowser(QWidget* parent = nullptr);
    ~PropertyTreeBrowser() override;

    // Appends a top-level property with its whole sub-tree, expanded. A
    // property already shown here is left where it is.
    void AddProperty(TreeProperty* property);
    // Takes a top-level property off; a property not at the top level is left alone.
    void RemoveProperty(TreeProperty* property);
    QList<TreeProperty*> TopLevelProperties() const { return m_top; }

    void SetHeaderVisible(bool visible);
    bool IsHeaderVisible() const;
    void SetResizeMode(ResizeMode mode);
    ResizeMode GetResizeMode() const { return m_resize_mode; }
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }

    // The row showing the property, or none.
    QTreeWidgetItem* ItemOf(const TreeProperty* property) const;
    // The property a row shows, or none.
    static TreeProperty* PropertyOf(const QTreeWidgetItem* item);
    QTreeWidget* Tree() const { return m_tree; }

private:
    QTreeWidgetItem* MakeItem(TreeProperty* property);
    void FillItem(QTreeWidgetItem* item, const TreeProperty* property);
    void ForgetItem(QTreeWidgetItem* item);
    void Watch(PropertyManager* manager);
    void OnValueChanged(TreeProperty* property);
    void OnSubPropertyAdded(TreeProperty* parent, TreeProperty* child);
    void OnManagerDying(PropertyManager* manager);
    void OnItemChanged(QTreeWidgetItem* item, int column);

    QTreeWidget* m_tree;
    QList<TreeProperty*> m_top;
    QHash<const TreeProperty*, QTreeWidgetItem*> m_items;
    QList<PropertyManager*> m_managers;
    ResizeMode m_resize_mode = ResizeMode::Interactive;
    bool m_editable = false;
    bool m_filling = false;
};
