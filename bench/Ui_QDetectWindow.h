/*
 * Declares the form of a dialog whose members are a table view, a tab widget and, for each of its
 * two tabs, a page widget, layouts, a group box, labelled line edits, three push buttons and a
 * spacer. Only pointers are held, so forward declarations of the Qt classes are enough here, and
 * any code that dereferences a member must include the matching Qt header. Every member is null
 * from construction until something assigns it.
 */
#pragma once

class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

// The test-point window's form: non-owning pointers to what setupUi builds on
// the dialog, which owns them through its layouts and children. The
// "Frequency" tab's fields and buttons are the ones the window works with;
// the "Duty Cycle" tab only carries look-alikes and the chart.
class Ui_QDetectWindow {
public:
    QGridLayout* gridLayout_5 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QTableView* tableView = nullptr;
    QTabWidget* tabWidget = nullptr;

    // "Duty Cycle" tab.
    QWidget* tab = nullptr;
    // Suffixes do not tell the tabs apart: m_h_freq_2 and m_h_freq_3 are declared in the Frequency
    // section while m_h_freq_4 to m_h_freq_6 are declared here, so go by the section a member is
    // declared in, not by its number.
    QGridLayout* gridLayout_4 = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QSpacerItem* verticalSpacer_2 = nullptr;
    QHBoxLayout* m_h_freq_4 = nullptr;
    QLabel* m_label_Freq_2 = nullptr;
    QLineEdit* m_lineEdit_freq_2 = nullptr;
    QHBoxLayout* m_h_current_2 = nullptr;
    QLabel* m_label_Current_2 = nullptr;
    QLineEdit* m_line_current_2 = nullptr;
    QHBoxLayout* m_h_maxerror_2 = nullptr;
    QLabel* m_lable_maxError_2 = nullptr;
    QLineEdit* m_line_maxError_2 = nullptr;
    QHBoxLayout* m_h_duty_2 = nullptr;
    QLabel* m_label_duty_2 = nullptr;
    QLineEdit* m_line_duty_2 = nullptr;
    QHBoxLayout* m_h_voltage_2 = nullptr;
    QLabel* m_label_voltage_2 = nullptr;
    QLineEdit* m_line_volate_2 = nullptr;
    QHBoxLayout* m_h_button_2 = nullptr;
    QPushButton* btnAddDuty_2 = nullptr;
    QPushButton* btnDelete_2 = nullptr;
    QPushButton* btnStart_2 = nullptr;
    QHBoxLayout* m_h_freq_5 = nullptr;
    QLabel* m_label_Freq_4 = nullptr;
    QLineEdit* m_line_current_freq_2 = nullptr;
    QHBoxLayout* m_h_freq_6 = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* m_line_current_duty_2 = nullptr;

    // "Frequency" tab.
    QWidget* tab_2 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QGroupBox* groupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QHBoxLayout* m_h_freq = nullptr;
    QLabel* m_label_Freq = nullptr;
    QLineEdit* m_lineEdit_freq = nullptr;
    QHBoxLayout* m_h_current = nullptr;
    QLabel* m_label_Current = nullptr;
    QLineEdit* m_line_current = nullptr;
    QHBoxLayout* m_h_maxerror = nullptr;
    QLabel* m_lable_maxError = nullptr;
    QLineEdit* m_line_maxError = nullptr;
    QHBoxLayout* m_h_duty = nullptr;
    QLabel* m_label_duty = nullptr;
    QLineEdit* m_line_duty = nullptr;
    QHBoxLayout* m_h_voltage = nullptr;
    QLabel* m_label_voltage = nullptr;
    QLineEdit* m_line_volate = nullptr;
    QHBoxLayout* m_h_button = nullptr;
    QPushButton* btnAddFreq = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnStart = nullptr;
    QHBoxLayout* m_h_freq_3 = nullptr;
    QLabel* m_label_Freq_3 = nullptr;
    QLineEdit* m_line_current_freq = nullptr;
    QHBoxLayout* m_h_freq_2 = nullptr;
    QLabel* label = nullptr;
    QLineEdit* m_line_current_duty = nullptr;

    // Until this is called every member above stays null, so nothing may touch the form's widgets
    // before it.
    void setupUi(QDialog* QDetectWindow);
    void retranslateUi(QDialog* QDetectWindow);
};
