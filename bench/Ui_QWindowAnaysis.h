/*
 * Declares the form's members as plain pointers, so forward declarations of the Qt classes
 * suffice. All members are null until setupUi assigns them, and retranslateUi dereferences the
 * check boxes and group boxes without checks, so it is only valid after setupUi.
 */
#pragma once

class QCheckBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QSpacerItem;
class QSplitter;
class QTableView;
class QVBoxLayout;
class QWidget;

// The packet-analysis window's form: the table beside the type filter
// (ten type boxes grouped by Qi phase, "Select All") and the empty
// "Command Waveform" group. Non-owning pointers; the dialog owns the widgets.
class Ui_QWindowAnaysis {
public:
    // The dialog's own layout; its only cell holds the splitter.
    QGridLayout* gridLayout = nullptr;
    QSplitter* splitter = nullptr;
    QTableView* tableView = nullptr;
    // The splitter's right pane; it carries verticalLayout_5, which stacks the filter groups.
    QWidget* verticalLayoutWidget_11 = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QCheckBox* m_checkBox_SelectAll = nullptr;
    QGroupBox* groupBox_ping = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QCheckBox* m_checkBox_SignalStrength = nullptr;
    QCheckBox* m_checkBox_EndPowerTransfer = nullptr;
    QGroupBox* groupBox_Identification = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QCheckBox* m_checkBox_Identification = nullptr;
    QCheckBox* m_checkBox_ExtendedIdentification = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QCheckBox* m_checkBox_Configuration = nullptr;
    QCheckBox* m_checkBox_PowerControlHoldOff = nullptr;
    QGroupBox* groupBox_transfer = nullptr;
    QGridLayout* gridLayout_5 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QCheckBox* m_checkBox_ReceivedPower = nullptr;
    QCheckBox* m_checkBox_Proprietary = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QCheckBox* m_checkBox_ControlError = nullptr;
    QCheckBox* m_checkBox_ChargeStatus = nullptr;
    QGroupBox* groupBox_wave = nullptr;
    // Owned by verticalLayout_5 once addItem takes it; it is not a widget, so it has no parent.
    QSpacerItem* verticalSpacer = nullptr;

    void setupUi(QDialog* QWindowAnaysis);
    void retranslateUi(QDialog* QWindowAnaysis);
};
