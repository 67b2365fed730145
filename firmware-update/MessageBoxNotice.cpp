/*
 * Shows each notice as a modal box and returns once the user closes it.
 */
#include "MessageBoxNotice.h"

#include <QMessageBox>

void MessageBoxNotice::Show(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Yes, m_parent);
    box.exec();
}
