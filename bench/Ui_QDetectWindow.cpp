#include "Ui_QDetectWindow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A label and its field, stretched 1 to 2, as one row of a tab.
void FieldRow(QWidget* owner, QVBoxLayout* column, const char* rowName, const char* labelName,
              const char* editName, QHBoxLayout*& row, QLabel*& label, QLineEdit*& edit) {
    row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    label = new QLabel(owner);
    label->setObjectName(QLatin1String(labelName));
    label->setAutoFillBackground(true);
    label->setTextFormat(Qt::PlainText);
    edit = new QLineEdit(owner);
    edit->setObjectName(QLatin1String(editName));
    edit->setAutoFillBackground(true);
    row->addWidget(label, 1);
    row->addWidget(edit, 2);
    column->addLayout(row);
}

QPushButton* Button(QWidget* owner, QHBoxLayout* row, const char* name) {
    auto* button = new QPushButton(owner);
    button->setObjectName(QLatin1String(name));
    button->setAutoFillBackground(true);
    row->addWidget(button, 1);
    return button;
}

QVBoxLayout* Column(const char* name) {
    auto* column = new QVBoxLayout();
    column->setObjectName(QLatin1String(name));
    return column;
}

}  // namespace

void Ui_QDetectWindow::setupUi(QDialog* QDetectWindow) {
    if (QDetectWindow->objectName().isEmpty()) QDetectWindow->setObjectName(QStringLiteral("QDetectWindow"));
    QDetectWindow->resize(595, 341);
    QDetectWindow->setFocusPolicy(Qt::NoFocus);
    QDetectWindow->setAutoFillBackground(true);

    gridLayout_5 = new QGridLayout(QDetectWindow);
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));
    verticalLayout = Column("verticalLayout");
    tableView = new QTableView(QDetectWindow);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAutoFillBackground(true);
    verticalLayout->addWidget(tableView);
    gridLayout_5->addLayout(verticalLayout, 0, 0, 1, 1);

    tabWidget = new QTabWidget(QDetectWindow);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setAutoFillBackground(true);

    // "Duty Cycle" tab.
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    tab->setAutoFillBackground(true);
    gridLayout_4 = new QGridLayout(tab);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    groupBox_2 = new QGroupBox(tab);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox_2->setAutoFillBackground(true);
    gridLayout_2 = new QGridLayout(groupBox_2);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    verticalLayout_4 = Column("verticalLayout_4");
    FieldRow(groupBox_2, verticalLayout_4, "m_h_freq_4", "m_label_Freq_2", "m_lineEdit_freq_2", m_h_freq_4,
             m_label_Freq_2, m_lineEdit_freq_2);
    FieldRow(groupBox_2, verticalLayout_4, "m_h_current_2", "m_label_Current_2", "m_line_current_2",
             m_h_current_2, m_label_Current_2, m_line_current_2);
    FieldRow(groupBox_2, verticalLayout_4, "m_h_maxerror_2", "m_lable_maxError_2", "m_line_maxError_2",
             m_h_maxerror_2, m_lable_maxError_2, m_line_maxError_2);
    FieldRow(groupBox_2, verticalLayout_4, "m_h_duty_2", "m_label_duty_2", "m_line_duty_2", m_h_duty_2,
             m_label_duty_2, m_line_duty_2);
    FieldRow(groupBox_2, verticalLayout_4, "m_h_voltage_2", "m_label_voltage_2", "m_line_volate_2",
             m_h_voltage_2, m_label_voltage_2, m_line_volate_2);
    m_h_button_2 = new QHBoxLayout();
    m_h_button_2->setObjectName(QStringLiteral("m_h_button_2"));
    btnAddDuty_2 = Button(groupBox_2, m_h_button_2, "btnAddDuty_2");
    btnDelete_2 = Button(groupBox_2, m_h_button_2, "btnDelete_2");
    btnStart_2 = Button(groupBox_2, m_h_button_2, "btnStart_2");
    verticalLayout_4->addLayout(m_h_button_2);
    gridLayout_2->addLayout(verticalLayout_4, 0, 0, 1, 1);
    verticalLayout_5 = Column("verticalLayout_5");
    FieldRow(groupBox_2, verticalLayout_5, "m_h_freq_5", "m_label_Freq_4", "m_line_current_freq_2", m_h_freq_5,
             m_label_Freq_4, m_line_current_freq_2);
    FieldRow(groupBox_2, verticalLayout_5, "m_h_freq_6", "label_2", "m_line_current_duty_2", m_h_freq_6, label_2,
             m_line_current_duty_2);
    gridLayout_2->addLayout(verticalLayout_5, 1, 0, 1, 1);
    verticalLayout_6 = Column("verticalLayout_6");
    gridLayout_2->addLayout(verticalLayout_6, 2, 0, 1, 1);
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_2->addItem(verticalSpacer_2, 3, 0, 1, 1);
    gridLayout_4->addWidget(groupBox_2, 0, 0, 1, 1);
    tabWidget->addTab(tab, QString());

    // "Frequency" tab.
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    tab_2->setAutoFillBackground(true);
    gridLayout_3 = new QGridLayout(tab_2);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    groupBox = new QGroupBox(tab_2);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setAutoFillBackground(true);
    gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout_2 = Column("verticalLayout_2");
    FieldRow(groupBox, verticalLayout_2, "m_h_freq", "m_label_Freq", "m_lineEdit_freq", m_h_freq, m_label_Freq,
             m_lineEdit_freq);
    FieldRow(groupBox, verticalLayout_2, "m_h_current", "m_label_Current", "m_line_current", m_h_current,
             m_label_Current, m_line_current);
    FieldRow(groupBox, verticalLayout_2, "m_h_maxerror", "m_lable_maxError", "m_line_maxError", m_h_maxerror,
             m_lable_maxError, m_line_maxError);
    FieldRow(groupBox, verticalLayout_2, "m_h_duty", "m_label_duty", "m_line_duty", m_h_duty, m_label_duty,
             m_line_duty);
    FieldRow(groupBox, verticalLayout_2, "m_h_voltage", "m_label_voltage", "m_line_volate", m_h_voltage,
             m_label_voltage, m_line_volate);
    m_h_button = new QHBoxLayout();
    m_h_button->setObjectName(QStringLiteral("m_h_button"));
    btnAddFreq = Button(groupBox, m_h_button, "btnAddFreq");
    btnDelete = Button(groupBox, m_h_button, "btnDelete");
    btnStart = Button(groupBox, m_h_button, "btnStart");
    verticalLayout_2->addLayout(m_h_button);
    gridLayout->addLayout(verticalLayout_2, 0, 0, 1, 1);
    verticalLayout_3 = Column("verticalLayout_3");
    FieldRow(groupBox, verticalLayout_3, "m_h_freq_3", "m_label_Freq_3", "m_line_current_freq", m_h_freq_3,
             m_label_Freq_3, m_line_current_freq);
    FieldRow(groupBox, verticalLayout_3, "m_h_freq_2", "label", "m_line_current_duty", m_h_freq_2, label,
             m_line_current_duty);
    gridLayout->addLayout(verticalLayout_3, 1, 0, 1, 1);
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 3, 0, 1, 1);
    gridLayout_3->addWidget(groupBox, 0, 0, 1, 1);
    tabWidget->addTab(tab_2, QString());

    gridLayout_5->addWidget(tabWidget, 0, 1, 1, 1);

    for (QLabel* l : {m_label_Freq_2, m_label_Current_2, m_label_Freq, m_label_Current})
        l->setFocusPolicy(Qt::NoFocus);

    retranslateUi(QDetectWindow);
    tabWidget->setCurrentIndex(0);
}

void Ui_QDetectWindow::retranslateUi(QDialog* QDetectWindow) {
    auto tr = [](const char* text) { return QCoreApplication::translate("QDetectWindow", text, nullptr); };
    QDetectWindow->setWindowTitle(tr("Dialog"));
    groupBox_2->setTitle(tr("Parameters"));
    groupBox->setTitle(tr("Parameters"));
    for (QLabel* l : {m_label_Freq_2, m_label_Freq}) l->setText(tr("Frequence (KHZ)"));
    for (QLabel* l : {m_label_Current_2, m_label_Current}) l->setText(tr("Current (A)"));
    for (QLabel* l : {m_lable_maxError_2, m_lable_maxError}) l->setText(tr("Tolerance"));
    for (QLabel* l : {m_label_duty_2, m_label_duty}) l->setText(tr("Duty (%)"));
    for (QLabel* l : {m_label_voltage_2, m_label_voltage}) l->setText(tr("Voltage (V)"));
    for (QLabel* l : {m_label_Freq_4, m_label_Freq_3}) l->setText(tr("Current Freq (KHZ)"));
    for (QLabel* l : {label_2, label}) l->setText(tr("Current Duty (%)"));
    btnAddDuty_2->setText(tr("Add Duty"));
    btnAddFreq->setText(tr("Add Freq"));
    for (QPushButton* b : {btnDelete_2, btnDelete}) b->setText(tr("Delete"));
    for (QPushButton* b : {btnStart_2, btnStart}) b->setText(tr("Start"));
    tabWidget->setTabText(tabWidget->indexOf(tab), tr("Duty Cycle"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2), tr("Frequency"));
}
