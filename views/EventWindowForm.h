#pragma once

class QDialog;
class QGridLayout;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class QWidget;

// The widgets of the event window, built on the window in a fixed order, in
// the manner of a generated form: non-owning pointers named after the objects.
struct EventWindowForm {
    QGridLayout* gridLayout_2 = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* tab_2 = nullptr;  // "Log Window"
    QPushButton* pushButton_logScroll = nullptr;
    QPlainTextEdit* plainTextEdit = nullptr;
    QWidget* tab = nullptr;    // "Sniffer Events"
    QPushButton* pushButton_eventScroll = nullptr;
    QPushButton* pushButton_eventExpand = nullptr;
    QTreeView* eventView = nullptr;

    void setupUi(QDialog* window);
};
