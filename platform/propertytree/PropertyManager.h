#pragma once

#include "TreeProperty.h"

#include <QObject>

#include <memory>
#include <vector>

// Makes, owns and changes the properties of one tree. Every value change goes
// through SetValue so that the browsers showing a property follow it. GUI
// thread only.
class PropertyManager : public QObject {
    Q_OBJECT
public:
    explicit PropertyManager(QObject* parent = nullptr);
    // Tells the browsers first (AboutToDeleteProperties), then deletes every
    // property it made.
    ~PropertyManager() override;

    TreeProperty* AddGroup(const QString& title);
    TreeProperty* AddInteger(const QString& title, qint64 value = 0);
    TreeProperty* AddBoolean(const QString& title, bool value = false);
    TreeProperty* AddText(const QString& title, const QString& value = QString());

    // Appends child under parent (both of this manager; a child has one parent).
    // Returns false and changes nothing otherwise.
    bool AddSubProperty(TreeProperty* parent, TreeProperty* child);

    // Converts the value to the property's kind and stores it; emits
    // ValueChanged only when the stored value changed. Groups take no value.
    void SetValue(TreeProperty* property, const QVariant& value);
    void SetInteger(TreeProperty* property, qint64 value) { SetValue(property, QVariant(value)); }
    void SetBool(TreeProperty* property, bool value) { SetValue(property, QVariant(value)); }
    void SetText(TreeProperty* property, const QString& value) { SetValue(property, QVariant(value)); }

    // The range an integer row's editor accepts; min > max is ignored.
    void SetIntegerRange(TreeProperty* property, qint64 min, qint64 max);

    bool Owns(const TreeProperty* property) const;

signals:
    void ValueChanged(TreeProperty* property, const QVariant& value);
    void SubPropertyAdded(TreeProperty* parent, TreeProperty* child);
    void AboutToDeleteProperties(PropertyManager* manager);

private:
    TreeProperty* Make(PropertyKind kind, const QString& title);

    std::vector<std::unique_ptr<TreeProperty>> m_properties;
};
