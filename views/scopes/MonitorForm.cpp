/*
 * Builds the monitor window's widgets in code. The grid's first row holds an empty vertical layout
 * spanning all six columns, which is where the caller puts its chart. The second row holds the
 * power label, a spacer, the time label, a spacer and the two buttons.
 */
#include "MonitorForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void MonitorForm::setupUi(QMainWindow* window, const Texts& texts) {
    // Every text is translated in the caller's context, so each monitor has its own translation
    // entries.
    auto tr = [&texts](const char* text) { return QCoreApplication::translate(texts.context, text); };
    if (window->objectName().isEmpty()) window->setObjectName(QString::fromLatin1(texts.context));
    window->resize(1049, 523);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout->addLayout(verticalLayout, 0, 0, 1, 6);

    label_power = new QLabel(centralwidget);
    label_power->setObjectName(QStringLiteral("label_power"));
    label_power->setText(tr(texts.power));
    gridLayout->addWidget(label_power, 1, 0);
    // Expanding spacers take the spare width, which pushes the labels apart and the buttons to the
    // right edge.
    gridLayout->addItem(new QSpacerItem(232, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    label_time = new QLabel(centralwidget);
    label_time->setObjectName(QStringLiteral("label_time"));
    label_time->setText(tr(texts.time));
    gridLayout->addWidget(label_time, 1, 2);
    gridLayout->addItem(new QSpacerItem(232, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    btn_screenshot = new QPushButton(centralwidget);
    btn_screenshot->setObjectName(QStringLiteral("btn_screenshot"));
    btn_screenshot->setText(tr("screenshot"));
    gridLayout->addWidget(btn_screenshot, 1, 4);
    pushButton = new QPushButton(centralwidget);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setText(tr("Open Dir"));
    gridLayout->addWidget(pushButton, 1, 5);

    // Handing the central widget to the window makes the window own it and every child created
    // under it.
    window->setCentralWidget(centralwidget);
    window->setWindowTitle(tr(texts.title));
}
