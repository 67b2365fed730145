#pragma once

#include <array>

class QAction;
class QGridLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;

// The main window's form: a record of non-owning pointers, filled by setupUi
// while it builds the 37 actions, the central layouts, the five menus and the
// two tool bars on a window. Every object belongs to the window through Qt's
// parent-child ownership; deleting the record deletes no widget.
//
// The window must have a slot actionBtns(QAction*): setupUi connects the menu
// bar's triggered(QAction*) to it, so exactly the actions that stand in a
// menu reach it, from the menu, a tool-bar button or a shortcut.
class Ui_MainWindow {
public:
    QAction* actionPercentageChart = nullptr;
    QAction* actionFrequencyChart = nullptr;
    QAction* actionEventPropertyChart = nullptr;
    QAction* actionEventInfo = nullptr;
    QAction* actionEventWindow = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionSave = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionPrint = nullptr;
    QAction* actionClear = nullptr;
    QAction* actionConnect = nullptr;
    QAction* actionDisconnect = nullptr;
    QAction* actionStart = nullptr;
    QAction* actionStop = nullptr;
    QAction* actionVuvaziv_Webset = nullptr;
    QAction* actionQuickStart = nullptr;
    QAction* actionUpdate_Fireware = nullptr;
    QAction* actionExit = nullptr;
    QAction* actionPrintFreview = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionSaveExecl = nullptr;
    QAction* actionLoadCfg = nullptr;
    QAction* actionSaveCfg = nullptr;
    QAction* actionSaveLog = nullptr;
    QAction* actionOpenLogDir = nullptr;
    QAction* action2K_Ware = nullptr;
    QAction* actionFSKWare = nullptr;
    QAction* actionSetting = nullptr;
    QAction* actionHelp = nullptr;
    QAction* actionSniffer = nullptr;
    QAction* actionSetSavePath = nullptr;
    QAction* actionPercent = nullptr;
    QAction* actionCheck_For_Updates = nullptr;
    QAction* actionProductTest = nullptr;
    QAction* actionChargeMonitor = nullptr;
    QWidget* centralWidget = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menuSniffer = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuHelp = nullptr;
    QMenu* menuTester = nullptr;
    QMenu* menuOptions = nullptr;
    QToolBar* mainToolBar = nullptr;
    QStatusBar* statusBar = nullptr;
    QToolBar* toolBar = nullptr;

    // Builds the whole form on `window`, sets the texts and connects the
    // menu bar to the window's actionBtns. Call once.
    void setupUi(QMainWindow* window);
    // Sets every visible text through the translation lookup ("MainWindow").
    void retranslateUi(QMainWindow* window);

    // The 37 actions in record order.
    static constexpr int kActionCount = 37;
    std::array<QAction*, kActionCount> Actions() const;
};
