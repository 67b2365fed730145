/*
 * Builds the QDetectWindow form: a table in the left cell of the top grid, and a tab widget in the
 * right one. Each tab holds a "Parameters" group box whose grid stacks columns of label-and-field
 * rows and a button row. The Duty Cycle tab's widgets repeat the Frequency tab's under "_2" names.
 * Small helpers create the widgets and write them straight into the Ui members through references.
 * setupUi calls retranslateUi last, because that sets texts on nearly every label and button made
 * here.
 */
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

#include <initializer_list>
#include <utility>

namespace {

// One row of a tab: a label and its field, stretched 1 to 2.
struct FieldRow {
    // The Qt object names given to the row layout, the label and the field.
    const char* rowName;
    const char* labelName;
    const char* editName;
    // References to the Ui members, so AddFieldRows stores each new widget and layout directly in
    // the member it names.
    QHBoxLayout*& row;
    QLabel*& label;
    QLineEdit*& edit;
};

// Parents each label and field to `owner` and adds each row's layout to `column`. The stretches
// give the field two thirds of the row's spare width.
void AddFieldRows(QWidget* owner, QVBoxLayout* column, std::initializer_list<FieldRow> rows) {
    for (const FieldRow& r : rows) {
        r.row = new QHBoxLayout();
        r.row->setObjectName(QLatin1String(r.rowName));
        r.label = new QLabel(owner);
        r.label->setObjectName(QLatin1String(r.labelName));
        r.label->setAutoFillBackground(true);
        // Plain text, so a translated label is never read as rich text.
        r.label->setTextFormat(Qt::PlainText);
        r.edit = new QLineEdit(owner);
        r.edit->setObjectName(QLatin1String(r.editName));
        r.edit->setAutoFillBackground(true);
        r.row->addWidget(r.label, 1);
        r.row->addWidget(r.edit, 2);
        column->addLayout(r.row);
    }
}

// Three buttons stretched 1, 1, 1.
QHBoxLayout* AddButtonRow(QWidget* owner, QVBoxLayout* column, const char* rowName,
                          std::initializer_list<std::pair<const char*, QPushButton**>> buttons) {
    auto* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    for (const auto& b : buttons) {
        *b.second = new QPushButton(owner);
        (*b.second)->setObjectName(QLatin1String(b.first));
        (*b.second)->setAutoFillBackground(true);
        row->addWidget(*b.second, 1);
    }
    column->addLayout(row);
    return row;
}

// A column layout with no parent; it is added to a grid later, which takes it over.
QVBoxLayout* Column(const char* name) {
    auto* column = new QVBoxLayout();
    column->setObjectName(QLatin1String(name));
    return column;
}

// A tab page holding one "Parameters" group box with its grid.
QWidget* TabPage(const char* pageName, const char* gridName, const char* boxName, const char* boxGridName,
                 QGridLayout*& grid, QGroupBox*& box, QGridLayout*& boxGrid) {
    // No parent yet: addTab reparents the page to the tab widget.
    auto* page = new QWidget();
    page->setObjectName(QLatin1String(pageName));
    page->setAutoFillBackground(true);
    grid = new QGridLayout(page);
    grid->setObjectName(QLatin1String(gridName));
    box = new QGroupBox(page);
    box->setObjectName(QLatin1String(boxName));
    box->setAutoFillBackground(true);
    boxGrid = new QGridLayout(box);
    boxGrid->setObjectName(QLatin1String(boxGridName));
    // The group box fills the page grid's single cell.
    grid->addWidget(box, 0, 0, 1, 1);
    return page;
}

}  // namespace

void Ui_QDetectWindow::setupUi(QDialog* QDetectWindow) {
    // A name the caller already gave the dialog is kept.
    if (QDetectWindow->objectName().isEmpty()) QDetectWindow->setObjectName(QStringLiteral("QDetectWindow"));
    QDetectWindow->resize(595, 341);
    QDetectWindow->setFocusPolicy(Qt::NoFocus);
    QDetectWindow->setAutoFillBackground(true);

    // Top grid: cell (0,0) holds the table column and cell (0,1) the tab widget, added further
    // down.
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

    // "Duty Cycle" tab: look-alike fields and buttons, and the chart's place.
    tab = TabPage("tab", "gridLayout_4", "groupBox_2", "gridLayout_2", gridLayout_4, groupBox_2, gridLayout_2);
    verticalLayout_4 = Column("verticalLayout_4");
    AddFieldRows(groupBox_2, verticalLayout_4,
                 {{"m_h_freq_4", "m_label_Freq_2", "m_lineEdit_freq_2", m_h_freq_4, m_label_Freq_2, m_lineEdit_freq_2},
                  {"m_h_current_2", "m_label_Current_2", "m_line_current_2", m_h_current_2, m_label_Current_2,
                   m_line_current_2},
                  {"m_h_maxerror_2", "m_lable_maxError_2", "m_line_maxError_2", m_h_maxerror_2,
                   m_lable_maxError_2, m_line_maxError_2},
                  {"m_h_duty_2", "m_label_duty_2", "m_line_duty_2", m_h_duty_2, m_label_duty_2, m_line_duty_2},
                  {"m_h_voltage_2", "m_label_voltage_2", "m_line_volate_2", m_h_voltage_2, m_label_voltage_2,
                   m_line_volate_2}});
    m_h_button_2 = AddButtonRow(groupBox_2, verticalLayout_4, "m_h_button_2",
                                {{"btnAddDuty_2", &btnAddDuty_2}, {"btnDelete_2", &btnDelete_2},
                                 {"btnStart_2", &btnStart_2}});
    gridLayout_2->addLayout(verticalLayout_4, 0, 0, 1, 1);
    verticalLayout_5 = Column("verticalLayout_5");
    AddFieldRows(groupBox_2, verticalLayout_5,
                 {{"m_h_freq_5", "m_label_Freq_4", "m_line_current_freq_2", m_h_freq_5, m_label_Freq_4,
                   m_line_current_freq_2},
                  {"m_h_freq_6", "label_2", "m_line_current_duty_2", m_h_freq_6, label_2, m_line_current_duty_2}});
    gridLayout_2->addLayout(verticalLayout_5, 1, 0, 1, 1);
    verticalLayout_6 = Column("verticalLayout_6");
    gridLayout_2->addLayout(verticalLayout_6, 2, 0, 1, 1);
    // The expanding spacer in row 3 keeps the columns above it pressed to the top of the box.
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_2->addItem(verticalSpacer_2, 3, 0, 1, 1);
    tabWidget->addTab(tab, QString());

    // "Frequency" tab: the fields and buttons the window works with.
    tab_2 = TabPage("tab_2", "gridLayout_3", "groupBox", "gridLayout", gridLayout_3, groupBox, gridLayout);
    verticalLayout_2 = Column("verticalLayout_2");
    AddFieldRows(groupBox, verticalLayout_2,
                 {{"m_h_freq", "m_label_Freq", "m_lineEdit_freq", m_h_freq, m_label_Freq, m_lineEdit_freq},
                  {"m_h_current", "m_label_Current", "m_line_current", m_h_current, m_label_Current,
                   m_line_current},
                  {"m_h_maxerror", "m_lable_maxError", "m_line_maxError", m_h_maxerror, m_lable_maxError,
                   m_line_maxError},
                  {"m_h_duty", "m_label_duty", "m_line_duty", m_h_duty, m_label_duty, m_line_duty},
                  {"m_h_voltage", "m_label_voltage", "m_line_volate", m_h_voltage, m_label_voltage,
                   m_line_volate}});
    m_h_button = AddButtonRow(groupBox, verticalLayout_2, "m_h_button",
                              {{"btnAddFreq", &btnAddFreq}, {"btnDelete", &btnDelete}, {"btnStart", &btnStart}});
    gridLayout->addLayout(verticalLayout_2, 0, 0, 1, 1);
    verticalLayout_3 = Column("verticalLayout_3");
    AddFieldRows(groupBox, verticalLayout_3,
                 {{"m_h_freq_3", "m_label_Freq_3", "m_line_current_freq", m_h_freq_3, m_label_Freq_3,
                   m_line_current_freq},
                  {"m_h_freq_2", "label", "m_line_current_duty", m_h_freq_2, label, m_line_current_duty}});
    gridLayout->addLayout(verticalLayout_3, 1, 0, 1, 1);
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    // On this tab row 2 stays empty, and the spacer again takes row 3.
    gridLayout->addItem(verticalSpacer, 3, 0, 1, 1);
    tabWidget->addTab(tab_2, QString());

    gridLayout_5->addWidget(tabWidget, 0, 1, 1, 1);

    // Only these four labels are kept out of focus; the rest keep their default.
    for (QLabel* l : {m_label_Freq_2, m_label_Current_2, m_label_Freq, m_label_Current})
        l->setFocusPolicy(Qt::NoFocus);

    // Needs every widget made above, since it sets texts on nearly all of them.
    retranslateUi(QDetectWindow);
    // Index 0 is the Duty Cycle tab, the first one added.
    tabWidget->setCurrentIndex(0);
}

void Ui_QDetectWindow::retranslateUi(QDialog* QDetectWindow) {
    // "QDetectWindow" is the translation context, with no disambiguation.
    auto tr = [](const char* text) { return QCoreApplication::translate("QDetectWindow", text, nullptr); };
    QDetectWindow->setWindowTitle(tr("Dialog"));
    groupBox_2->setTitle(tr("Parameters"));
    groupBox->setTitle(tr("Parameters"));
    // Both tabs share each text, so every pair is set in one loop.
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
    // indexOf finds each page, so each title lands on its page whatever the tab order.
    tabWidget->setTabText(tabWidget->indexOf(tab), tr("Duty Cycle"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2), tr("Frequency"));
}
