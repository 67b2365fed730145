/*
 * Gives the value column of a property tree its in-place editors. Each call finds the row's
 * property through the pointer stored in column 1 under Qt::UserRole. createEditor picks the
 * widget by kind, setEditorData loads the current value, and setModelData passes the edit to the
 * property's manager, which stores it and tells the browsers.
 */
#include "PropertyEditorDelegate.h"

#include "PropertyManager.h"
#include "PropertyTreeBrowser.h"
#include "TreeProperty.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

TreeProperty* PropertyAt(const QModelIndex& index) {
    // Only the value column carries the property pointer, so title cells get no editor.
    if (!index.isValid() || index.column() != 1) return nullptr;
    return static_cast<TreeProperty*>(index.data(Qt::UserRole).value<void*>());
}

bool FitsInt(qint64 v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

QWidget* PropertyEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    TreeProperty* p = PropertyAt(index);
    if (!p) return nullptr;
    switch (p->Kind()) {
    case PropertyKind::Integer:
        // The default range is exactly the int32 range, so a fresh integer row gets a spin box.
        if (FitsInt(p->Minimum()) && FitsInt(p->Maximum())) {
            auto* spin = new QSpinBox(parent);
            spin->setRange(int(p->Minimum()), int(p->Maximum()));
            spin->setFrame(false);
            return spin;
        } else {
            // A spin box is 32-bit; wider ranges are typed as digits.
            auto* line = new QLineEdit(parent);
            // An optional minus sign and up to 19 digits; a number past qint64 still passes here
            // and is turned away in setModelData.
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("-?[0-9]{1,19}")), line));
            line->setFrame(false);
            return line;
        }
    case PropertyKind::Text: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    case PropertyKind::Boolean:
    case PropertyKind::Group:
        break;
    }
    Q_UNUSED(option);
    return nullptr;
}

void PropertyEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    TreeProperty* p = PropertyAt(index);
    if (!p) return;
    // The stored value may lie outside the range, and clamping first keeps the int cast within the
    // spin box's bounds: 500 with range 0..100 shows 100.
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(int(qBound(p->Minimum(), p->IntegerValue(), p->Maximum())));
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(p->DisplayText());
}

void PropertyEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const {
    Q_UNUSED(model);
    TreeProperty* p = PropertyAt(index);
    if (!p) return;
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Commits text that was typed but not yet parsed, so the value read next is the one on
        // screen.
        spin->interpretText();
        p->Manager()->SetInteger(p, spin->value());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (p->Kind() == PropertyKind::Integer) {
            bool ok = false;
            const qint64 v = line->text().toLongLong(&ok);
            // Text that doesn't parse or falls outside the range is dropped silently; nineteen
            // nines exceed qint64 and leave the value unchanged.
            if (ok && v >= p->Minimum() && v <= p->Maximum()) p->Manager()->SetInteger(p, v);
        } else {
            p->Manager()->SetText(p, line->text());
        }
    }
}
