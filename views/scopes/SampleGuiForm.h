#pragma once

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QSlider;
class QSpacerItem;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;

// The widgets of a scope window, built on the window in the manner of a
// generated form: non-owning pointers named after the objects.
struct SampleGuiForm {
    QWidget* centralWidget = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    QVBoxLayout* rows = nullptr;
    QHBoxLayout* controlRow = nullptr;
    QCheckBox* checkBox = nullptr;        // "Manual Acting"
    QCheckBox* checkBox_Lock = nullptr;   // "Lock"
    QLabel* label_dac_min = nullptr;
    QSlider* horizontalSlider = nullptr;  // the DAC level
    QLabel* label_dac_max = nullptr;
    QSpacerItem* spacer = nullptr;
    QCheckBox* checkBox_autoTrigger = nullptr;
    QPushButton* pushButton = nullptr;    // "Pause" / "Run"
    QVBoxLayout* verticalLayout = nullptr;  // the chart area
    QGroupBox* groupBox = nullptr;        // "Packet Info"
    QGridLayout* gridLayout_3 = nullptr;
    QLineEdit* lineEdit_summary = nullptr;
    QLineEdit* lineEdit_typestring = nullptr;
    QLineEdit* lineEdit_logdata = nullptr;
    QLineEdit* lineEdit_packetdata = nullptr;
    QMenuBar* menuBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QStatusBar* statusBar = nullptr;

    void setupUi(QMainWindow* window);
};
