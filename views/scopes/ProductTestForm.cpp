/*
 * Builds the serial-number window in code: a grid holding a vertical layout, which holds one row
 * with the caption label and the value label. Spacing is 6 pixels and the margins are 11 pixels.
 */
#include "ProductTestForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

void ProductTestForm::setupUi(QWidget* window) {
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("QProductTest"));
    window->resize(459, 62);
    gridLayout = new QGridLayout(window);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    label = new QLabel(window);
    label->setObjectName(QStringLiteral("label"));
    // Texts are translated in the QProductTest context; the value label stays empty until
    // ShowSerialNumber fills it.
    label->setText(QCoreApplication::translate("QProductTest", "Serial Number:"));
    horizontalLayout->addWidget(label);
    label_serial_number = new QLabel(window);
    label_serial_number->setObjectName(QStringLiteral("label_serial_number"));
    horizontalLayout->addWidget(label_serial_number);
    verticalLayout->addLayout(horizontalLayout);
    // The grid was built on the window, so it is the window's layout, and the nested layouts and
    // labels follow it.
    gridLayout->addLayout(verticalLayout, 0, 0);
    window->setWindowTitle(QCoreApplication::translate("QProductTest", "QProductTest"));
}
