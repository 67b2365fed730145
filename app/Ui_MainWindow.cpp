/*
 * Builds the main window's actions, central layout, menu bar and two toolbars, and routes menu
 * choices to the window. Each table row names the Ui_MainWindow field that holds its action.
 * setupUi creates and sets up the actions, retranslateUi sets their texts, tooltips and shortcuts,
 * and Actions returns them, all by walking the same rows in the same order. setupUi must run
 * before retranslateUi or Actions, because both read the fields it fills. It ends by connecting
 * the menu bar's triggered signal to the window's actionBtns slot, when the window has one, and
 * then wiring slots by name.
 */
#include "Ui_MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Plain leaves an action uncheckable and visible. CheckedOn and CheckedOff make it checkable and
// set its first state. Hidden hides it and leaves it uncheckable.
enum class Initial { Plain, CheckedOn, CheckedOff, Hidden };

// field is a pointer to member, so one static row can store into and read from the fields of any
// Ui_MainWindow.
struct ActionRow {
    QAction* Ui_MainWindow::*field;
    const char* objectName;
    const char* text;
    const char* toolTip;   // null: none set, the toolkit shows the text
    const char* shortcut;  // null: none
    const char* icon;      // null: none
    Initial initial;
};

// The actions in record and creation order. Their texts are the commands the
// main window dispatches on, matched letter for letter.
const ActionRow kActions[Ui_MainWindow::kActionCount] = {
    {&Ui_MainWindow::actionPercentageChart, "actionPercentageChart", "PercentageChart", "PercentageChart", nullptr,
     ":/icons/tree/channel.png", Initial::CheckedOn},
    {&Ui_MainWindow::actionFrequencyChart, "actionFrequencyChart", "FrequencyChart", "FrequencyChart", nullptr,
     ":/icons/icons/real_time_information_windows_24x24.ico", Initial::CheckedOn},
    {&Ui_MainWindow::actionEventPropertyChart, "actionEventPropertyChart", "EventPropertyChart", "Event Properties",
     nullptr, ":/icons/icons/event_properitary_24x24.ico", Initial::CheckedOn},
    {&Ui_MainWindow::actionEventInfo, "actionEventInfo", "EventInfo", nullptr, nullptr,
     ":/icons/icons/event_24x24.ico", Initial::CheckedOn},
    {&Ui_MainWindow::actionEventWindow, "actionEventWindow", "Sniffer Events", "Sniffer Events", nullptr,
     ":/icons/icons/event_2_24x24.ico", Initial::CheckedOn},
    {&Ui_MainWindow::actionCut, "actionCut", "Cut", "Cut", nullptr, ":/icons/icons/cut_24x24.ico", Initial::Plain},
    {&Ui_MainWindow::actionPaste, "actionPaste", "Paste", "Paste", nullptr, ":/icons/icons/past_24x24.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionCopy, "actionCopy", "Copy", "Copy", nullptr, ":/icons/icons/copy_24x24.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionSave, "actionSave", "Save", "Save", "Ctrl+S", ":/icons/icons/save_24x24.ico",
     Initial::Hidden},
    {&Ui_MainWindow::actionOpen, "actionOpen", "Open", "Open", "Ctrl+O", ":/icons/icons/open_24x24.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionPrint, "actionPrint", "Print", "Print", "Ctrl+P", ":/icons/icons/print_1.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionClear, "actionClear", "Clear", "ClearAll", nullptr, ":/icons/icons/erase_24x24.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionConnect, "actionConnect", "Connect", "Connect", nullptr, ":/icons/icons/usb_24x24.ico",
     Initial::CheckedOff},
    {&Ui_MainWindow::actionDisconnect, "actionDisconnect", "Disconnect", "Disconnect", nullptr,
     ":/icons/icons/usb_disconnect_24x24.ico", Initial::Plain},
    {&Ui_MainWindow::actionStart, "actionStart", "Start", "Start Acqunsition", nullptr,
     ":/icons/icons/start_24x24.ico", Initial::CheckedOff},
    {&Ui_MainWindow::actionStop, "actionStop", "Stop", "Stop Acqunsition", nullptr, ":/icons/icons/stop_24x24.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionVuvaziv_Webset, "actionVuvaziv_Webset", "Sniffer Webset", nullptr, nullptr,
     ":/icons/icons/Vedeze.bmp", Initial::Plain},
    {&Ui_MainWindow::actionQuickStart, "actionQuickStart", "QuickStart", nullptr, nullptr,
     ":/icons/icons/help_24x24.ico", Initial::Plain},
    {&Ui_MainWindow::actionUpdate_Fireware, "actionUpdate_Fireware", "UpdateFireware", nullptr, nullptr, nullptr,
     Initial::Plain},
    {&Ui_MainWindow::actionExit, "actionExit", "Exit", nullptr, nullptr, nullptr, Initial::Plain},
    {&Ui_MainWindow::actionPrintFreview, "actionPrintFreview", "Print Preview", nullptr, nullptr,
     ":/icons/icons/print_preview.ico", Initial::Plain},
    {&Ui_MainWindow::actionAbout, "actionAbout", "About", "About", nullptr, ":/icons/icons/about_24x24.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionSaveExecl, "actionSaveExecl", "SaveExecl", "SaveExecl", nullptr,
     ":/icons/icons/excel_48x48.ico", Initial::Plain},
    {&Ui_MainWindow::actionLoadCfg, "actionLoadCfg", "LoadCfg", nullptr, nullptr, nullptr, Initial::Plain},
    {&Ui_MainWindow::actionSaveCfg, "actionSaveCfg", "SaveCfg", nullptr, nullptr, nullptr, Initial::Plain},
    {&Ui_MainWindow::actionSaveLog, "actionSaveLog", "AutoLog", nullptr, nullptr, nullptr, Initial::CheckedOff},
    {&Ui_MainWindow::actionOpenLogDir, "actionOpenLogDir", "OpenLogDir", nullptr, nullptr, nullptr, Initial::Plain},
    {&Ui_MainWindow::action2K_Ware, "action2K_Ware", "ASK", "2VUdiv", nullptr,
     ":/icons/icons/real_time_frequence_chart_24x24.ico", Initial::Plain},
    {&Ui_MainWindow::actionFSKWare, "actionFSKWare", "FSK", nullptr, nullptr, ":/icons/icons/special_symbol.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionSetting, "actionSetting", "Setting", nullptr, nullptr, ":/icons/icons/setting.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionHelp, "actionHelp", "Help", nullptr, nullptr, ":/icons/icons/help_24x24.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionSniffer, "actionSniffer", "Sniffer", "Sniffer", nullptr, ":/icons/icons/sniffer.ico",
     Initial::Plain},
    {&Ui_MainWindow::actionSetSavePath, "actionSetSavePath", "SetSavePath", "Set Auto Save Path", nullptr,
     ":/icons/icons/save_24x24.ico", Initial::Plain},
    {&Ui_MainWindow::actionPercent, "actionPercent", "PowerMonitor", nullptr, nullptr, ":/icons/tree/channel.png",
     Initial::Plain},
    {&Ui_MainWindow::actionCheck_For_Updates, "actionCheck_For_Updates", "Check For Updates", nullptr, nullptr,
     nullptr, Initial::Plain},
    {&Ui_MainWindow::actionProductTest, "actionProductTest", "ProductTest", nullptr, nullptr, nullptr,
     Initial::Plain},
    {&Ui_MainWindow::actionChargeMonitor, "actionChargeMonitor", "ChargeMonitor", nullptr, nullptr, nullptr,
     Initial::Plain},
};

// Every text is looked up under the "MainWindow" context, and a text with no translation comes
// back unchanged.
QString Tr(const char* text) { return QCoreApplication::translate("MainWindow", text, nullptr); }

}  // namespace

// This returns the field pointers in table order. Called before setupUi, it returns whatever the
// fields held then.
std::array<QAction*, Ui_MainWindow::kActionCount> Ui_MainWindow::Actions() const {
    std::array<QAction*, kActionCount> out{};
    // The table is declared with kActionCount entries, so i indexes the table and the output
    // alike.
    for (int i = 0; i < kActionCount; ++i) out[static_cast<size_t>(i)] = this->*kActions[i].field;
    return out;
}

void Ui_MainWindow::setupUi(QMainWindow* window) {
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(817, 524);
    QIcon windowIcon;
    windowIcon.addFile(QStringLiteral(":/icons/icons/Vedeze-small.bmp"), QSize(), QIcon::Normal, QIcon::Off);
    window->setWindowIcon(windowIcon);

    // One icon object per path, shared by the actions that name it.
    QMap<QString, QIcon> icons;
    // Actions are created in table order with the window as parent, so the window owns them and
    // deletes them.
    for (const ActionRow& row : kActions) {
        QAction* action = new QAction(window);
        // The field is filled straight away, so the later steps in setupUi can use named members
        // such as actionConnect.
        this->*row.field = action;
        action->setObjectName(QString::fromLatin1(row.objectName));
        // Only eight rows become checkable. Five start checked: the event, info, property,
        // frequency and percentage views. Three start unchecked: Connect, Start and AutoLog.
        if (row.initial == Initial::CheckedOn || row.initial == Initial::CheckedOff) {
            action->setCheckable(true);
            action->setChecked(row.initial == Initial::CheckedOn);
        }
        if (row.icon) {
            const QString path = QString::fromLatin1(row.icon);
            // Example: Save and SetSavePath both name save_24x24.ico, and QuickStart and Help both
            // name help_24x24.ico. For the second row of each pair the path is already in the map,
            // so it gets the stored QIcon and no new one is built.
            if (!icons.contains(path)) {
                QIcon icon;
                icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
                icons.insert(path, icon);
            }
            action->setIcon(icons.value(path));
        }
        // Save is the only Hidden row. It is still added to the File menu and the main toolbar
        // below, but it does not show in either.
        if (row.initial == Initial::Hidden) action->setVisible(false);
    }

    // The central widget holds a single vertical layout in one grid cell, and setupUi leaves
    // verticalLayout empty.
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    gridLayout_2 = new QGridLayout(centralWidget);
    gridLayout_2->setSpacing(6);
    gridLayout_2->setContentsMargins(11, 11, 11, 11);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(6);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout_2->addLayout(verticalLayout, 0, 0, 1, 1);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 817, 17));
    menuSniffer = new QMenu(menuBar);
    menuSniffer->setObjectName(QStringLiteral("menuSniffer"));
    menuFile = new QMenu(menuBar);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuHelp = new QMenu(menuBar);
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    menuTester = new QMenu(menuBar);
    menuTester->setObjectName(QStringLiteral("menuTester"));
    menuOptions = new QMenu(menuBar);
    menuOptions->setObjectName(QStringLiteral("menuOptions"));
    window->setMenuBar(menuBar);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);
    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    // Menus appear on the bar in the order they are added here (File, Sniffer, Scope, Options,
    // Help), not the order in which they were created above.
    menuBar->addAction(menuFile->menuAction());
    menuBar->addAction(menuSniffer->menuAction());
    menuBar->addAction(menuTester->menuAction());
    menuBar->addAction(menuOptions->menuAction());
    menuBar->addAction(menuHelp->menuAction());

    // An action placed in a menu and a toolbar is one object, so its checked or enabled state
    // shows the same in both places.
    menuSniffer->addAction(actionConnect);
    menuSniffer->addAction(actionDisconnect);
    menuSniffer->addSeparator();
    menuSniffer->addAction(actionStart);
    menuSniffer->addAction(actionStop);
    menuSniffer->addSeparator();
    menuSniffer->addAction(actionEventWindow);
    menuSniffer->addAction(actionEventInfo);
    menuSniffer->addAction(actionEventPropertyChart);
    menuSniffer->addAction(actionFrequencyChart);
    menuSniffer->addAction(actionPercentageChart);
    menuSniffer->addSeparator();
    menuSniffer->addAction(actionClear);
    menuSniffer->addSeparator();
    menuSniffer->addAction(actionUpdate_Fireware);
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSetSavePath);
    menuFile->addSeparator();
    menuFile->addAction(actionPrint);
    menuFile->addAction(actionPrintFreview);
    menuFile->addAction(actionExit);
    menuHelp->addAction(actionVuvaziv_Webset);
    menuHelp->addAction(actionQuickStart);
    menuHelp->addAction(actionAbout);
    menuHelp->addAction(actionCheck_For_Updates);
    menuHelp->addAction(actionProductTest);
    menuTester->addAction(action2K_Ware);
    menuTester->addAction(actionFSKWare);
    menuTester->addAction(actionPercent);
    menuTester->addAction(actionChargeMonitor);
    menuOptions->addAction(actionSetting);

    mainToolBar->addAction(actionOpen);
    mainToolBar->addAction(actionSave);
    mainToolBar->addAction(actionPrint);
    mainToolBar->addSeparator();
    mainToolBar->addAction(actionCut);
    mainToolBar->addAction(actionCopy);
    mainToolBar->addAction(actionPaste);
    mainToolBar->addSeparator();
    mainToolBar->addAction(actionHelp);
    toolBar->addAction(actionConnect);
    toolBar->addAction(actionDisconnect);
    toolBar->addSeparator();
    toolBar->addAction(actionStart);
    toolBar->addAction(actionStop);
    toolBar->addSeparator();
    toolBar->addAction(actionEventWindow);
    toolBar->addAction(actionFrequencyChart);
    toolBar->addAction(actionPercentageChart);
    toolBar->addAction(actionEventPropertyChart);
    toolBar->addAction(actionEventInfo);
    toolBar->addSeparator();
    toolBar->addAction(actionClear);
    toolBar->addSeparator();

    // Texts come last, once every action, menu and toolbar exists, because retranslateUi writes to
    // all of them.
    retranslateUi(window);

    // The window's class is not known here, so the slot is found by its
    // signature, as a generated form does.
    const QMetaObject* meta = window->metaObject();
    // indexOfSlot needs the normalised signature. A window without this slot gets no connection
    // and then hears from actions only through slots connected by name.
    const int slot = meta->indexOfSlot("actionBtns(QAction*)");
    if (slot >= 0) {
        // An action chosen from any of the bar's menus is reported through QMenuBar::triggered, so
        // actionBtns receives that QAction and can dispatch on its text.
        QObject::connect(menuBar, QMetaMethod::fromSignal(&QMenuBar::triggered), window, meta->method(slot),
                         Qt::AutoConnection);
    }
    // connectSlotsByName wires slots named on_<objectName>_<signal>, which depends on each action
    // carrying the object name from its row.
    QMetaObject::connectSlotsByName(window);
}

void Ui_MainWindow::retranslateUi(QMainWindow* window) {
    window->setWindowTitle(Tr("Vuvaziv"));
    for (const ActionRow& row : kActions) {
        QAction* action = this->*row.field;
        action->setText(Tr(row.text));
        // Rows with a null tooltip or shortcut are skipped. A later call, as on a language change,
        // therefore leaves any earlier value in place and does not clear it.
        if (row.toolTip) action->setToolTip(Tr(row.toolTip));
        // The shortcut text is translated too and then parsed into a key sequence. Save, Open and
        // Print are the only rows that have one.
        if (row.shortcut) action->setShortcut(QKeySequence(Tr(row.shortcut)));
    }
    menuSniffer->setTitle(Tr("Sniffer"));
    menuFile->setTitle(Tr("File"));
    menuHelp->setTitle(Tr("Help"));
    menuTester->setTitle(Tr("Scope"));
    menuOptions->setTitle(Tr("Options"));
    toolBar->setWindowTitle(Tr("toolBar"));
    toolBar->setToolTip(Tr("Sniffer"));
    toolBar->setStatusTip(Tr("Sniffer"));
}
