#pragma once

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

// The update-service client window's form: non-owning pointers to what
// setupUi builds on the window.
class Ui_Update {
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QPushButton* pushButton = nullptr;
    QPushButton* pushButton_2 = nullptr;

    void setupUi(QWidget* Update);
};
