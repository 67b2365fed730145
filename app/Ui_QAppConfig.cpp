/*
 * Builds the settings window's form: a grid whose first row is the property tree and whose second
 * row holds the Save and Close buttons between two expanding spacers. Qt parents each widget to
 * the window, and the grid takes ownership of the spacers it is given. setupUi ends by calling
 * retranslateUi, so the title and button texts are set once setup returns; retranslateUi alone may
 * be called again later to refresh them.
 */
#include "Ui_QAppConfig.h"

#include "PropertyTreeBrowser.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

void Ui_QAppConfig::setupUi(QWidget* QAppConfig) {
    // An object name the caller already gave the window is kept; only an unnamed window is named
    // "QAppConfig".
    if (QAppConfig->objectName().isEmpty()) QAppConfig->setObjectName(QStringLiteral("QAppConfig"));
    QAppConfig->resize(396, 540);
    gridLayout = new QGridLayout(QAppConfig);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    qttreepropertybrowser = new PropertyTreeBrowser(QAppConfig);
    qttreepropertybrowser->setObjectName(QStringLiteral("qttreepropertybrowser"));
    // Spans all four columns of row 0, so the tree is as wide as the spacers and both buttons
    // below it together.
    gridLayout->addWidget(qttreepropertybrowser, 0, 0, 1, 4);

    // Both spacers expand, so they share row 1's spare width and the two buttons stay in the
    // middle.
    horizontalSpacer = new QSpacerItem(42, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer, 1, 0, 1, 1);

    pushButton_save = new QPushButton(QAppConfig);
    pushButton_save->setObjectName(QStringLiteral("pushButton_save"));
    gridLayout->addWidget(pushButton_save, 1, 1, 1, 1);

    pushButton_cancle = new QPushButton(QAppConfig);
    pushButton_cancle->setObjectName(QStringLiteral("pushButton_cancle"));
    gridLayout->addWidget(pushButton_cancle, 1, 2, 1, 1);

    horizontalSpacer_2 = new QSpacerItem(43, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer_2, 1, 3, 1, 1);

    // Must come after both buttons exist, because retranslateUi sets their texts through these
    // pointers.
    retranslateUi(QAppConfig);
}

void Ui_QAppConfig::retranslateUi(QWidget* QAppConfig) {
    QAppConfig->setWindowTitle(QCoreApplication::translate("QAppConfig", "Device Configuration", nullptr));
    pushButton_save->setText(QCoreApplication::translate("QAppConfig", "Save", nullptr));
    pushButton_cancle->setText(QCoreApplication::translate("QAppConfig", "Close", nullptr));
}
