#pragma once

class QWidget;

// The log window's form: the window itself and nothing on it.
class Ui_QLogWindow {
public:
    void setupUi(QWidget* QLogWindow);
    void retranslateUi(QWidget* QLogWindow);
};
