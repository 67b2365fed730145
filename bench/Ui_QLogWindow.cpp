/*
 * Names the log window only if it has no name yet, sizes it to 400 by 300 and sets its translated
 * title; nothing is placed on it.
 */
#include "Ui_QLogWindow.h"

#include <QCoreApplication>
#include <QWidget>

void Ui_QLogWindow::setupUi(QWidget* QLogWindow) {
    if (QLogWindow->objectName().isEmpty()) QLogWindow->setObjectName(QStringLiteral("QLogWindow"));
    QLogWindow->resize(400, 300);
    retranslateUi(QLogWindow);
}

void Ui_QLogWindow::retranslateUi(QWidget* QLogWindow) {
    QLogWindow->setWindowTitle(QCoreApplication::translate("QLogWindow", "QLogWindow", nullptr));
}
