#pragma once

#include "UserNotice.h"

class QWidget;

// The program's boxes: a critical box (error icon) with the standard Yes
// button as its only button, modal to `parent`.
class MessageBoxNotice : public UserNotice {
public:
    explicit MessageBoxNotice(QWidget* parent) : m_parent(parent) {}
    void Show(const QString& title, const QString& text) override;

private:
    QWidget* m_parent;
};
