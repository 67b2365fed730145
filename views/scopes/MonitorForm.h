#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The form both monitors share; only the texts differ.
struct MonitorForm {
    struct Texts {
        const char* context;     // translation context and object name
        const char* title;
        const char* power;       // "label_power" before the first tick
        const char* time;        // "label_time" before the first tick
    };

    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;  // the chart
    QLabel* label_power = nullptr;
    QLabel* label_time = nullptr;
    QPushButton* btn_screenshot = nullptr;
    QPushButton* pushButton = nullptr;      // "Open Dir"

    void setupUi(QMainWindow* window, const Texts& texts);
};
