/*
 * Declares the form of the update-offer window, a plain holder of widget pointers that setupUi
 * fills in; it owns nothing.
 */
#pragma once

class QCheckBox;
class QGridLayout;
class QLabel;
class QMainWindow;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QStatusBar;
class QTextBrowser;
class QToolBar;
class QWidget;

// The update-offer window's form: non-owning pointers to what setupUi builds
// on the window, which owns them.
class Ui_RadovodOviziroClass {
public:
    QWidget* centralWidget = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QTextBrowser* textBrowser = nullptr;
    QGridLayout* gridLayout = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* label_speed = nullptr;
    QCheckBox* checkBox = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* pushButton_download = nullptr;
    QPushButton* pushButton_close = nullptr;
    QMenuBar* menuBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QStatusBar* statusBar = nullptr;

    // Must run once before any pointer here is read, since all are null until then.
    void setupUi(QMainWindow* window);
};
