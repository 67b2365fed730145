/*
 * Builds a scope window's widgets on the given QMainWindow, in the manner of a generated form, and
 * stores non-owning pointers to them in the form's fields. The central widget holds one vertical
 * stack of three parts: a control row (the "Manual Acting" and "Lock" boxes, the DAC slider
 * between Min and Max labels, a spacer, "AutoTrigger", "Pause"), an empty chart layout, and the
 * "Packet Info" group of four labelled line edits. Every widget gets a parent, so Qt frees it with
 * the window. setupUi must run before any field is used, since all start as nullptr.
 */
#include "SampleGuiForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Every visible text goes through this, under the single translation context "SampleGuiClass".
QString Tr(const char* text) { return QCoreApplication::translate("SampleGuiClass", text); }

// Adds one labelled line edit to the group. The label and edit are parented to the box, and the
// row layout is placed at column 0 of `row`. Only the edit is returned; the label is reachable
// only through its object name.
QLineEdit* AddInfoRow(QGroupBox* box, QGridLayout* grid, int row, const char* labelName,
                      const char* labelText, const char* editName) {
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    auto* label = new QLabel(box);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setText(Tr(labelText));
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(editName));
    line->addWidget(label, 1);
    // Stretch 1 against 10, so the edit takes about ten elevenths of the row's width.
    line->addWidget(edit, 10);
    grid->addLayout(line, row, 0);
    return edit;
}

}  // namespace

void SampleGuiForm::setupUi(QMainWindow* window) {
    // A name the caller already set on the window is kept.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("SampleGuiClass"));
    window->resize(846, 542);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // The width 846 matches the window size set above.
    menuBar->setGeometry(QRect(0, 0, 846, 23));
    window->setMenuBar(menuBar);
    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    gridLayout_4 = new QGridLayout(centralWidget);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setSpacing(6);
    gridLayout_4->setContentsMargins(11, 11, 11, 11);
    rows = new QVBoxLayout();
    rows->setSpacing(6);

    // Control row: the DAC group, a spacer, "AutoTrigger", "Pause".
    controlRow = new QHBoxLayout();
    controlRow->setSpacing(6);
    auto* boxes = new QVBoxLayout();
    boxes->setSpacing(6);
    checkBox = new QCheckBox(centralWidget);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setText(Tr("Manual Acting"));
    checkBox_Lock = new QCheckBox(centralWidget);
    checkBox_Lock->setObjectName(QStringLiteral("checkBox_Lock"));
    checkBox_Lock->setText(Tr("Lock"));
    boxes->addWidget(checkBox);
    boxes->addWidget(checkBox_Lock);
    controlRow->addLayout(boxes);
    label_dac_min = new QLabel(centralWidget);
    label_dac_min->setObjectName(QStringLiteral("label_dac_min"));
    label_dac_min->setText(Tr("Min"));
    controlRow->addWidget(label_dac_min);
    horizontalSlider = new QSlider(Qt::Horizontal, centralWidget);
    horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    controlRow->addWidget(horizontalSlider);
    label_dac_max = new QLabel(centralWidget);
    label_dac_max->setObjectName(QStringLiteral("label_dac_max"));
    label_dac_max->setText(Tr("Max"));
    controlRow->addWidget(label_dac_max);
    // Starts at 40 by 20 and may grow sideways, keeping the trigger controls apart from the DAC
    // controls.
    spacer = new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum);
    controlRow->addItem(spacer);
    checkBox_autoTrigger = new QCheckBox(centralWidget);
    checkBox_autoTrigger->setObjectName(QStringLiteral("checkBox_autoTrigger"));
    checkBox_autoTrigger->setText(Tr("AutoTrigger"));
    controlRow->addWidget(checkBox_autoTrigger);
    pushButton = new QPushButton(centralWidget);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setText(Tr("Pause"));
    controlRow->addWidget(pushButton);
    // The stretches 1, 16 and 4 split spare height out of 21 parts, so the chart area gets 16 of
    // them.
    rows->addLayout(controlRow, 1);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    // Left empty here; it is the area the chart is placed into.
    rows->addLayout(verticalLayout, 16);

    groupBox = new QGroupBox(centralWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setTitle(Tr("Packet Info"));
    gridLayout_3 = new QGridLayout(groupBox);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(6);
    gridLayout_3->setContentsMargins(11, 11, 11, 11);
    // The rows run from 1 to 4, so grid row 0 stays empty.
    lineEdit_summary = AddInfoRow(groupBox, gridLayout_3, 1, "label", "Summary", "lineEdit_summary");
    lineEdit_typestring =
        AddInfoRow(groupBox, gridLayout_3, 2, "label_2", "TypeString", "lineEdit_typestring");
    lineEdit_logdata = AddInfoRow(groupBox, gridLayout_3, 3, "label_3", "LogData", "lineEdit_logdata");
    lineEdit_packetdata =
        AddInfoRow(groupBox, gridLayout_3, 4, "label_4", "PacketData", "lineEdit_packetdata");
    rows->addWidget(groupBox, 4);

    gridLayout_4->addLayout(rows, 0, 0);
    // The window takes ownership of the central widget and with it all of its children.
    window->setCentralWidget(centralWidget);
    window->setWindowTitle(Tr("SampleGui"));
}
