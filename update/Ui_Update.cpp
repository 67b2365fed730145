/*
 * Builds the update-service client's small dialog: a question label across two columns, with Yes
 * and No buttons side by side below it. Every widget is parented to the given widget, which owns
 * them.
 */
#include "Ui_Update.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

void Ui_Update::setupUi(QWidget* Update) {
    // Only an unnamed widget is renamed; a name set by the caller stays.
    if (Update->objectName().isEmpty()) Update->setObjectName(QStringLiteral("Update"));
    Update->resize(329, 147);
    Update->setWindowTitle(QStringLiteral("Update"));
    gridLayout = new QGridLayout(Update);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    label = new QLabel(Update);
    label->setObjectName(QStringLiteral("label"));
    label->setText(QStringLiteral("Detect new version, update ?"));
    // Texts from the service: never markup.
    label->setTextFormat(Qt::PlainText);
    // Row 0 spans both columns so the label is as wide as the two buttons under it.
    gridLayout->addWidget(label, 0, 0, 1, 2);
    pushButton = new QPushButton(Update);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setText(QStringLiteral("Yes"));
    gridLayout->addWidget(pushButton, 1, 0);
    pushButton_2 = new QPushButton(Update);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setText(QStringLiteral("No"));
    gridLayout->addWidget(pushButton_2, 1, 1);
}
