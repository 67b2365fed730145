#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>

class PropertyManager;

// The kinds of value a property row can hold. A group holds no value of its
// own: it only titles and gathers its sub-properties.
enum class PropertyKind { Group, Integer, Boolean, Text };

// One row of a property tree: a title, a value of its kind and the rows under
// it. Properties are made and owned by a PropertyManager and die with it; a
// browser only shows them. Values change only through the manager, so every
// browser showing the row hears of the change.
class TreeProperty {
public:
    TreeProperty(const TreeProperty&) = delete;
    TreeProperty& operator=(const TreeProperty&) = delete;

    PropertyKind Kind() const { return m_kind; }
    const QString& Title() const { return m_title; }
    PropertyManager* Manager() const { return m_manager; }
    TreeProperty* Parent() const { return m_parent; }
    const QVector<TreeProperty*>& SubProperties() const { return m_children; }

    // The value as stored: qint64 for integers, bool, QString; invalid for groups.
    const QVariant& Value() const { return m_value; }
    qint64 IntegerValue() const { return m_value.toLongLong(); }
    bool BoolValue() const { return m_value.toBool(); }
    QString TextValue() const { return m_value.toString(); }

    // Range the in-place editor of an integer row accepts (inclusive). The
    // shown value may lie outside it: the range only limits what a user types.
    qint64 Minimum() const { return m_min; }
    qint64 Maximum() const { return m_max; }

    // The value as the browser shows it: integers whole (64-bit), booleans
    // "True"/"False", texts unchanged, groups empty.
    QString DisplayText() const;

private:
    friend class PropertyManager;
    TreeProperty(PropertyManager* manager, PropertyKind kind, const QString& title);

    PropertyManager* m_manager;
    PropertyKind m_kind;
    QString m_title;
    QVariant m_value;
    qint64 m_min = INT32_MIN;
    qint64 m_max = INT32_MAX;
    TreeProperty* m_parent = nullptr;
    QVector<TreeProperty*> m_children;
};
