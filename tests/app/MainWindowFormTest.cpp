// The main window without a device, offscreen: the form's 37 actions, where
// they stand, their first states, and what triggering each reaches.

#include "AppParams.h"
#include "LogFile.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "ProcessLog.h"
#include "QWindowReal.h"
#include "RecordingServices.h"
#include "ScopedParams.h"
#include "SettingsFile.h"
#include "TestSupport.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::LogText;
using testsupport::LogSince;

// Lists a widget's actions the way its menu or tool bar shows them: a separator becomes "-", any
// widget action becomes "[widget]" whether visible or not, and a plain action gives its text only
// if it is visible. A hidden plain action is dropped, so the hidden Save never appears in the File
// menu list.
QStringList Entries(const QWidget* widget) {
    QStringList out;
    for (QAction* action : widget->actions()) {
        if (action->isSeparator()) {
            out << "-";
        } else if (qobject_cast<QWidgetAction*>(action)) {
            out << "[widget]";
        } else if (action->isVisible()) {
            out << action->text();
        }
    }
    return out;
}

// Fixture that builds a fresh MainWindow for each test around a RecordingServices object; the
// tests read back its recorded chooser titles, messages, URLs and programs, and its preset answers
// (fileAnswer, folderAnswer) stand in for the user's choices.
class MainWindowFormTest : public ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

protected:
    // Writes a start marker to the log, then builds the window with no parent and the recording
    // services, then takes the generated form through the probe. ui points into the window, so it
    // is valid only while window lives.
    void SetUp() override {
        LogFile::Instance()->Write("test start");
        services = std::make_shared<RecordingServices>();
        window = std::make_unique<MainWindow>(nullptr, services);
        ui = Probe().Form();
    }
    // Destroys the window here, before the fixture's members go, so the window never outlives the
    // services it was given or the settings paramsGuard restores; ui dangles after this.
    void TearDown() override { window.reset(); }

    // Searches every descendant of the window by object name and returns null when no action has
    // that name.
    QAction* Action(const char* objectName) { return window->findChild<QAction*>(objectName); }

    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<MainWindow> window;
    // Builds a new probe over *window on each call, so it needs window to be set.
    MainWindowProbe Probe() const { return MainWindowProbe(*window); }
    Ui_MainWindow* ui = nullptr;
};

// One expected row for each form action; the test matches rows to ui->Actions() by position, so
// the table's order must follow that list.
struct ActionCase {
    const char* objectName;
    const char* text;
    const char* toolTip;  // as the toolkit reports it (the text when none is set)
    // An empty string here matches the empty QString the test keeps when the action is in none of
    // the five menus it searches.
    const char* menu;     // object name of its menu, "" for none
    bool checkable;
    bool checked;
    bool enabled;         // after the main window's construction
    bool visible;
};

// Rows with menu "" are actions that sit in no menu: Cut, Paste, Copy and Help stand only on the
// main tool bar, and the rest are not placed in any menu. A tool tip differs from the text only
// where one was set, as with Clear's "ClearAll".
const ActionCase kActionCases[] = {
    {"actionPercentageChart", "PercentageChart", "PercentageChart", "menuSniffer", true, true, true, true},
    {"actionFrequencyChart", "FrequencyChart", "FrequencyChart", "menuSniffer", true, true, true, true},
    {"actionEventPropertyChart", "EventPropertyChart", "Event Properties", "menuSniffer", true, true, true, true},
    {"actionEventInfo", "EventInfo", "EventInfo", "menuSniffer", true, true, true, true},
    {"actionEventWindow", "Sniffer Events", "Sniffer Events", "menuSniffer", true, true, true, true},
    {"actionCut", "Cut", "Cut", "", false, false, true, true},
    {"actionPaste", "Paste", "Paste", "", false, false, true, true},
    {"actionCopy", "Copy", "Copy", "", false, false, true, true},
    // A hidden action also reports itself disabled.
    {"actionSave", "Save", "Save", "menuFile", false, false, false, false},
    {"actionOpen", "Open", "Open", "menuFile", false, false, true, true},
    {"actionPrint", "Print", "Print", "menuFile", false, false, true, true},
    {"actionClear", "Clear", "ClearAll", "menuSniffer", false, false, true, true},
    {"actionConnect", "Connect", "Connect", "menuSniffer", true, false, true, true},
    {"actionDisconnect", "Disconnect", "Disconnect", "menuSniffer", false, false, false, true},
    {"actionStart", "Start", "Start Acqunsition", "menuSniffer", true, false, false, true},
    {"actionStop", "Stop", "Stop Acqunsition", "menuSniffer", false, false, false, true},
    {"actionVuvaziv_Webset", "Sniffer Webset", "Sniffer Webset", "menuHelp", false, false, true, true},
    {"actionQuickStart", "QuickStart", "QuickStart", "menuHelp", false, false, true, true},
    {"actionUpdate_Fireware", "UpdateFireware", "UpdateFireware", "menuSniffer", false, false, true, true},
    {"actionExit", "Exit", "Exit", "menuFile", false, false, true, true},
    {"actionPrintFreview", "Print Preview", "Print Preview", "menuFile", false, false, true, true},
    {"actionAbout", "About", "About", "menuHelp", false, false, true, true},
    {"actionSaveExecl", "SaveExecl", "SaveExecl", "", false, false, true, true},
    {"actionLoadCfg", "LoadCfg", "LoadCfg", "", false, false, false, true},
    {"actionSaveCfg", "SaveCfg", "SaveCfg", "", false, false, false, true},
    {"actionSaveLog", "AutoLog", "AutoLog", "", true, false, false, true},
    {"actionOpenLogDir", "OpenLogDir", "OpenLogDir", "", false, false, true, true},
    {"action2K_Ware", "ASK", "2VUdiv", "menuTester", false, false, true, true},
    {"actionFSKWare", "FSK", "FSK", "menuTester", false, false, true, true},
    {"actionSetting", "Setting", "Setting", "menuOptions", false, false, true, true},
    {"actionHelp", "Help", "Help", "", false, false, true, true},
    {"actionSniffer", "Sniffer", "Sniffer", "", false, false, true, true},
    {"actionSetSavePath", "SetSavePath", "Set Auto Save Path", "menuFile", false, false, true, true},
    {"actionPercent", "PowerMonitor", "PowerMonitor", "menuTester", false, false, true, true},
    {"actionCheck_For_Updates", "Check For Updates", "Check For Updates", "menuHelp", false, false, true, true},
    {"actionProductTest", "ProductTest", "ProductTest", "menuHelp", false, false, true, true},
    {"actionChargeMonitor", "ChargeMonitor", "ChargeMonitor", "menuTester", false, false, true, true},
};

TEST_F(MainWindowFormTest, ActionsHaveTheirTextsPlacesAndFirstStates) {
    const auto actions = ui->Actions();
    // This is an ASSERT, not an EXPECT, because the loop below indexes kActionCases with the size
    // of the form's list.
    ASSERT_EQ(std::size(kActionCases), actions.size());
    // Only these five menus are searched; inMenu keeps the last match, so an action placed in two
    // of them would report the later menu.
    const QMenu* menus[] = {ui->menuSniffer, ui->menuFile, ui->menuHelp, ui->menuTester, ui->menuOptions};
    for (size_t i = 0; i < actions.size(); ++i) {
        const ActionCase& c = kActionCases[i];
        SCOPED_TRACE(c.objectName);
        QAction* action = actions[i];
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(c.objectName, action->objectName());
        EXPECT_EQ(c.text, action->text());
        EXPECT_EQ(c.text, action->iconText());  // what the dispatcher matches
        EXPECT_EQ(c.toolTip, action->toolTip());
        EXPECT_EQ(c.checkable, action->isCheckable());
        EXPECT_EQ(c.checked, action->isChecked());
        EXPECT_EQ(c.enabled, action->isEnabled());
        EXPECT_EQ(c.visible, action->isVisible());
        // Every form action is owned by the main window itself, not by a menu or tool bar.
        EXPECT_EQ(window.get(), action->parent());
        QString inMenu;
        for (const QMenu* menu : menus) {
            if (menu->actions().contains(action)) inMenu = menu->objectName();
        }
        EXPECT_EQ(c.menu, inMenu);
    }
}

TEST_F(MainWindowFormTest, MenusAndToolBarsStandInTheirOrder) {
    QStringList titles;
    for (QAction* a : ui->menuBar->actions()) titles << a->text();
    EXPECT_EQ(QStringList({"File", "Sniffer", "Scope", "Options", "Help"}), titles);
    // The menu bar's third entry, titled "Scope", belongs to menuTester, so the title and the
    // object name differ.
    EXPECT_EQ(ui->menuTester->menuAction(), ui->menuBar->actions().value(2));

    EXPECT_EQ(QStringList({"Open", "SetSavePath", "-", "Print", "Print Preview", "Exit"}), Entries(ui->menuFile));
    EXPECT_EQ(QStringList({"Connect", "Disconnect", "-", "Start", "Stop", "-", "Sniffer Events", "EventInfo",
                           "EventPropertyChart", "FrequencyChart", "PercentageChart", "-", "Clear", "-",
                           "UpdateFireware"}),
              Entries(ui->menuSniffer));
    EXPECT_EQ(QStringList({"ASK", "FSK", "PowerMonitor", "ChargeMonitor"}), Entries(ui->menuTester));
    EXPECT_EQ(QStringList({"Setting"}), Entries(ui->menuOptions));
    EXPECT_EQ(QStringList({"Sniffer Webset", "QuickStart", "About", "Check For Updates", "ProductTest"}),
              Entries(ui->menuHelp));
    // Cut, Copy, Paste and Help appear here but in no menu.
    EXPECT_EQ(QStringList({"Open", "Print", "-", "Cut", "Copy", "Paste", "-", "Help"}), Entries(ui->mainToolBar));
    // The second tool bar starts with the label "Sniffer".
    EXPECT_EQ(QStringList({"[widget]", "Connect", "Disconnect", "-", "Start", "Stop", "-", "Sniffer Events",
                           "FrequencyChart", "PercentageChart", "EventPropertyChart", "EventInfo", "-", "Clear",
                           "-"}),
              Entries(ui->toolBar));
    // widgetForAction on the first tool bar action gives the widget behind the "[widget]" entry;
    // the cast fails to null if it is not a label.
    auto* label = qobject_cast<QLabel*>(ui->toolBar->widgetForAction(ui->toolBar->actions().value(0)));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("Sniffer", label->text());
    EXPECT_EQ(Qt::ToolButtonIconOnly, ui->toolBar->toolButtonStyle());
    EXPECT_EQ("Sniffer", ui->toolBar->toolTip());

    EXPECT_EQ(QKeySequence("Ctrl+O"), ui->actionOpen->shortcut());
    EXPECT_EQ(QKeySequence("Ctrl+P"), ui->actionPrint->shortcut());
    EXPECT_EQ(QKeySequence("Ctrl+S"), ui->actionSave->shortcut());
    EXPECT_EQ("Vuvaziv", window->windowTitle());
}

TEST_F(MainWindowFormTest, IconsLoadAndSharedPathsShareOneIcon) {
    for (QAction* action : ui->Actions()) {
        // Actions with no icon are skipped; for the rest, a null pixmap at 24x24 would mean the
        // icon's image failed to load.
        if (action->icon().isNull()) continue;
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_FALSE(action->icon().pixmap(24, 24).isNull());
    }
    EXPECT_FALSE(window->windowIcon().pixmap(16, 16).isNull());
    // UpdateFireware is the one action whose icon is checked to be empty.
    EXPECT_TRUE(ui->actionUpdate_Fireware->icon().isNull());
    // Equal cache keys show the two actions hold copies of one QIcon; two icons loaded separately
    // from the same path would get different keys.
    EXPECT_EQ(ui->actionQuickStart->icon().cacheKey(), ui->actionHelp->icon().cacheKey());
    EXPECT_EQ(ui->actionSave->icon().cacheKey(), ui->actionSetSavePath->icon().cacheKey());
    EXPECT_EQ(ui->actionPercentageChart->icon().cacheKey(), ui->actionPercent->icon().cacheKey());
}

TEST_F(MainWindowFormTest, ShortcutsReachTheDispatcherAndToolBarOnlyActionsReachNothing) {
    // Shortcuts only fire in the active window, so the window is shown and the test waits until it
    // is active before pressing keys.
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // mark is the log's length now; LogSince(mark) returns only what was written after it.
    size_t mark = LogText().size();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    // The dispatcher logs each action it handles as "action " plus the action's text, ended by CR
    // LF.
    EXPECT_NE(std::string::npos, LogSince(mark).find("action Open\r\n"));
    // "Open" asked for a file; no answer clears the review flag.
    EXPECT_EQ(QStringList({"Open Sniffer File"}), services->chooserTitles);

    // Ctrl+S belongs to the hidden Save: nothing happens.
    mark = LogText().size();
    // Save is hidden and reports itself disabled, so its Ctrl+S shortcut does not fire.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ("", LogSince(mark));

    // mark is not reset before these triggers, so the next check covers the Ctrl+S press and all
    // seven triggers together.
    for (QAction* action : {ui->actionCut, ui->actionCopy, ui->actionPaste, ui->actionHelp, ui->actionSaveExecl,
                            ui->actionOpenLogDir, ui->actionSniffer}) {
        action->trigger();
    }
    EXPECT_EQ("", LogSince(mark));
    EXPECT_TRUE(services->messages.empty());

    // A tool-bar button and its menu entry are one action: the same text arrives.
    ui->actionClear->trigger();
    // Since mark still points before Ctrl+S, finding this line shows Clear was the first thing
    // logged since then.
    EXPECT_NE(std::string::npos, LogSince(mark).find("action Clear\r\n"));
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(MainWindowFormTest, UnknownTextsAndOtherCasesGetSupportLater) {
    // Matching is exact and case-sensitive: "connect" and "sniffer Events" differ from real action
    // texts only in case, yet get the same "Support later." reply as "Bogus".
    for (const char* text : {"connect", "Bogus", "sniffer Events"}) {
        SCOPED_TRACE(text);
        services->messages.clear();
        // A standalone action on the stack, not part of the form; actionBtns is called with it
        // directly, so only its text can steer the dispatcher.
        QAction action(QString::fromLatin1(text));
        window->actionBtns(&action);
        ASSERT_EQ(1u, services->messages.size());
        EXPECT_EQ(ShellServices::Box::Information, services->messages[0].kind);
        EXPECT_EQ("information", services->messages[0].title);
        EXPECT_EQ("Support later.", services->messages[0].text);
    }
}

TEST_F(MainWindowFormTest, ViewActionsTogglePanesWithoutReachingTheTable) {
    // The events pane is shown at start, matching actionEventWindow's first checked state.
    ASSERT_TRUE(Probe().RealWindow()->PaneShown(QWindowReal::EventsPane));
    const size_t mark = LogText().size();
    // Triggering a checkable action flips its checked state first; the pane follows, so one
    // trigger unchecks it and hides the pane.
    ui->actionEventWindow->trigger();
    EXPECT_FALSE(ui->actionEventWindow->isChecked());
    EXPECT_FALSE(Probe().RealWindow()->PaneShown(QWindowReal::EventsPane));
    ui->actionEventWindow->trigger();
    EXPECT_TRUE(Probe().RealWindow()->PaneShown(QWindowReal::EventsPane));
    // Both toggles pass through the dispatcher; this finds the logged line without counting the
    // two.
    EXPECT_NE(std::string::npos, LogSince(mark).find("action Sniffer Events\r\n"));
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(MainWindowFormTest, WindowActionsShowAndHide) {
    struct Case {
        QAction* action;
        QWidget* window;
    };
    // Each action is paired with the window it shows and hides; the probe hands back pointers for
    // the first four and references for the last three, hence the &.
    const Case cases[] = {
        {ui->action2K_Ware, Probe().AskScope()},
        {ui->actionFSKWare, Probe().FskScope()},
        {ui->actionPercent, Probe().PowerMonitor()},
        {ui->actionChargeMonitor, Probe().ChargeMonitorWindow()},
        {ui->actionCheck_For_Updates, &Probe().UpdateOffer()},
        {ui->actionProductTest, &Probe().ProductTest()},
        {ui->actionSetting, &Probe().Settings()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->text().toStdString());
        // An ASSERT, so a window already open at start stops the test rather than making the
        // toggle checks meaningless.
        ASSERT_FALSE(c.window->isVisible());
        c.action->trigger();
        EXPECT_TRUE(c.window->isVisible());
        c.action->trigger();
        EXPECT_FALSE(c.window->isVisible());
    }
    // About is shown again, never hidden.
    ui->actionAbout->trigger();
    ui->actionAbout->trigger();
    EXPECT_TRUE(Probe().AboutDialog().isVisible());
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(MainWindowFormTest, PagesAndProgramsOpenByAbsolutePathWithoutAShell) {
    ui->actionVuvaziv_Webset->trigger();
    ui->actionQuickStart->trigger();
    // URLs are recorded in trigger order: the web page first, then the quick start guide.
    ASSERT_EQ(2u, services->urls.size());
    EXPECT_EQ("https", services->urls[0].scheme());
    EXPECT_EQ("www.example.com", services->urls[0].host());
    // The guide is a PDF next to the executable, opened as a local file URL built from the
    // application's directory.
    EXPECT_EQ(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/Vuvaziv quick start.pdf"),
              services->urls[1]);

    // Not connected: the firmware update program starts from our own folder.
    ui->actionUpdate_Fireware->trigger();
    ASSERT_EQ(1, services->programs.size());
    // The program is named by an absolute path under the application's directory rather than a
    // bare name, and it gets no arguments.
    EXPECT_EQ(QCoreApplication::applicationDirPath() + "/ZerirovEdaviz", services->programs[0]);
    EXPECT_TRUE(services->programArguments[0].isEmpty());
}

TEST_F(MainWindowFormTest, SavePathIsChosenAndSavedUnlessCancelled) {
    const std::string before = AppParams::Instance()->savePath;
    // Before folderAnswer is set the folder chooser gives no folder, and savePath stays as it was.
    ui->actionSetSavePath->trigger();
    EXPECT_EQ(before, AppParams::Instance()->savePath);
    EXPECT_EQ(QStringList({"Set Auto Save Path"}), services->chooserTitles);

    services->folderAnswer = testsupport::HomeDir() + "/captures";
    ui->actionSetSavePath->trigger();
    EXPECT_EQ(services->folderAnswer.toStdString(), AppParams::Instance()->savePath);
    // Reads the settings file back from disk, so the new path is shown to be written out, not only
    // held in AppParams.
    const std::string saved = testsupport::ReadFile(QString::fromStdString(SettingsFile::Instance()->Path()));
    EXPECT_NE(std::string::npos, saved.find("/captures"));
}

TEST_F(MainWindowFormTest, OpenedEventFileIsReplayedAndCancelClearsReview) {
    const QString path = testsupport::HomeDir() + "/review.sid";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The explicit length of 23 keeps both embedded NUL bytes: a JSON record, a NUL, text that
        // is not JSON and a second NUL. Opening this file still turns review on.
        file.write(QByteArray("{\"common\":{}}\0not json\0", 23));
    }
    services->fileAnswer = path;
    ui->actionOpen->trigger();
    EXPECT_TRUE(Probe().IsReviewing());
    // With no answer the file chooser gives nothing, which turns review off again.
    services->fileAnswer.clear();
    ui->actionOpen->trigger();
    EXPECT_FALSE(Probe().IsReviewing());

    // A path to a file that does not exist gives exactly one message box and nothing else.
    services->fileAnswer = testsupport::HomeDir() + "/missing.sid";
    ui->actionOpen->trigger();
    ASSERT_EQ(1u, services->messages.size());
    EXPECT_EQ("Can't open file.", services->messages[0].text);
}

}  // namespace

TEST_F(MainWindowFormTest, DownloadedFileThatFailsItsCheckNeverStarts) {
    // This build carries no signing key, so no downloaded file may run.
    const QString path = testsupport::HomeDir() + "/tmp/setup.exe";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QFile sig(path + ".sig");
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    // The .sig file next to the download holds 70 bytes; the check must reject this pair.
    sig.write(QByteArray(70, '\x30'));
    sig.close();

    // The window is shown first, so that its visibility afterwards shows the failed check did not
    // close it.
    window->show();
    window->OpenDownloadedFile(path.toStdString());
    // No program was started for the download.
    EXPECT_TRUE(services->programs.isEmpty());
    ASSERT_EQ(1u, services->messages.size());
    EXPECT_EQ("Waring", services->messages[0].title);
    EXPECT_EQ("Installer authenticity check fail.", services->messages[0].text);
    // The program goes on.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowFormTest, UpdateCheckAtStartFailsQuietly) {
    // The test environment points the check at a closed loopback port.
    QSignalSpy finished(&Probe().UpdateOffer().Downloader(), &HttpDownload::taskFinished);
    // Waits up to 60 seconds for the start-up check's taskFinished signal; the test fails if it
    // never arrives.
    ASSERT_TRUE(finished.wait(60000));
    // value(0) is the first emission's arguments; its second argument is false when the task
    // failed.
    EXPECT_FALSE(finished.value(0).value(1).toBool());
    EXPECT_TRUE(services->messages.empty());
    // A failed check leaves the offer's text browser empty and raises no message box.
    EXPECT_TRUE(Probe().UpdateOffer().Form().textBrowser->toPlainText().isEmpty());
}
