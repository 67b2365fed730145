#pragma once

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The widgets of the serial-number window.
struct ProductTestForm {
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;                // "Serial Number:"
    QLabel* label_serial_number = nullptr;

    void setupUi(QWidget* window);
};
