#pragma once

class QDialog;
class QGridLayout;
class QProgressBar;

// The progress dialog's form: one progress bar, 0 to 100.
class Ui_QLoading {
public:
    QGridLayout* gridLayout = nullptr;
    QProgressBar* progressBar = nullptr;

    void setupUi(QDialog* QLoading);
    void retranslateUi(QDialog* QLoading);
};
