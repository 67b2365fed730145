#pragma once

#include <QStyledItemDelegate>

// Makes the in-place editor of a property's value cell and hands the edited
// value to the property's manager. Booleans are edited through their check
// box, so they get no editor here.
class PropertyEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};
