/*
 * Creates the properties of one tree, keeps them alive in a vector of owning pointers, links them
 * into parent and child rows, and is the one place where values change. Each change is converted
 * to the property's kind and announced by signal, which the browsers watching this manager follow.
 */
#include "PropertyManager.h"

#include <algorithm>

PropertyManager::PropertyManager(QObject* parent) : QObject(parent) {}

PropertyManager::~PropertyManager() {
    // Emitted while the vector still holds every property, so listeners can still read them; the
    // members are destroyed only after this body.
    emit AboutToDeleteProperties(this);
}

TreeProperty* PropertyManager::Make(PropertyKind kind, const QString& title) {
    m_properties.emplace_back(new TreeProperty(this, kind, title));
    return m_properties.back().get();
}

TreeProperty* PropertyManager::AddGroup(const QString& title) {
    return Make(PropertyKind::Group, title);
}

TreeProperty* PropertyManager::AddInteger(const QString& title, qint64 value) {
    TreeProperty* p = Make(PropertyKind::Integer, title);
    p->m_value = QVariant(value);
    return p;
}

TreeProperty* PropertyManager::AddBoolean(const QString& title, bool value) {
    TreeProperty* p = Make(PropertyKind::Boolean, title);
    p->m_value = QVariant(value);
    return p;
}

TreeProperty* PropertyManager::AddText(const QString& title, const QString& value) {
    TreeProperty* p = Make(PropertyKind::Text, title);
    p->m_value = QVariant(value);
    return p;
}

bool PropertyManager::Owns(const TreeProperty* property) const {
    return property && property->m_manager == this;
}

bool PropertyManager::AddSubProperty(TreeProperty* parent, TreeProperty* child) {
    if (!Owns(parent) || !Owns(child) || parent == child || child->m_parent) return false;
    // Refuse a cycle: the child must not be an ancestor of the parent.
    for (TreeProperty* p = parent; p; p = p->m_parent)
        if (p == child) return false;
    // Reached only without a cycle: if B already holds A, AddSubProperty(A, B) walks up from A to
    // B, meets the child and returns false above.
    child->m_parent = parent;
    parent->m_children.push_back(child);
    emit SubPropertyAdded(parent, child);
    return true;
}

void PropertyManager::SetValue(TreeProperty* property, const QVariant& value) {
    if (!Owns(property)) return;
    QVariant stored;
    switch (property->m_kind) {
    case PropertyKind::Group: return;
    case PropertyKind::Integer: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        // A value with no integer reading, such as the text "abc", leaves the property as it was.
        if (!ok) return;
        stored = QVariant(v);
        break;
    }
    case PropertyKind::Boolean: stored = QVariant(value.toBool()); break;
    case PropertyKind::Text: stored = QVariant(value.toString()); break;
    }
    // Storing an equal value again emits nothing.
    if (stored == property->m_value) return;
    property->m_value = stored;
    emit ValueChanged(property, stored);
}

void PropertyManager::SetIntegerRange(TreeProperty* property, qint64 min, qint64 max) {
    if (!Owns(property) || property->m_kind != PropertyKind::Integer || min > max) return;
    // The current value is not clamped and no signal is sent; only later edits see the new range.
    property->m_min = min;
    property->m_max = max;
}
