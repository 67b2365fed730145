/*
 * Builds a property holding the empty value of its kind and renders that value as its row's text.
 */
#include "TreeProperty.h"

TreeProperty::TreeProperty(PropertyManager* manager, PropertyKind kind, const QString& title)
    : m_manager(manager), m_kind(kind), m_title(title) {
    switch (kind) {
    case PropertyKind::Group: break;
    // Integers start as qint64 zero, so Value() holds the stored type from the start; a group's
    // value stays invalid.
    case PropertyKind::Integer: m_value = QVariant(qint64(0)); break;
    case PropertyKind::Boolean: m_value = QVariant(false); break;
    case PropertyKind::Text: m_value = QVariant(QString()); break;
    }
}

QString TreeProperty::DisplayText() const {
    switch (m_kind) {
    case PropertyKind::Group: return QString();
    case PropertyKind::Integer: return QString::number(IntegerValue());
    case PropertyKind::Boolean: return BoolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case PropertyKind::Text: return TextValue();
    }
    return QString();
}
