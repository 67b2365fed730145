/*
 * Builds the event window's widgets in code: a grid holding a tab widget with two tabs. The "Log
 * Window" tab has a scroll toggle above an unwrapped plain-text pane. The "Sniffer Events" tab has
 * scroll and expand toggles above a single-selection tree view. Each toolbar row is a horizontal
 * layout ending in an expanding spacer. Qt parenting owns every object once setupUi returns, so
 * the form's pointers must not be deleted.
 */
#include "EventWindowForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Each toggle is created checkable and already checked, with its icon loaded from the given Qt
// resource path.
QPushButton* ToggleButton(QWidget* parent, const char* name, const char* icon) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    b->setCheckable(true);
    b->setChecked(true);
    return b;
}

}  // namespace

void EventWindowForm::setupUi(QDialog* w) {
    // A name the caller already set is kept.
    if (w->objectName().isEmpty()) w->setObjectName(QStringLiteral("QEventWindow"));
    w->resize(496, 524);
    w->setFocusPolicy(Qt::ClickFocus);
    // Texts go through translate with the context "QEventWindow", so translations are looked up
    // under that name whatever the object is called.
    w->setWindowTitle(QCoreApplication::translate("QEventWindow", "Dialog"));

    gridLayout_2 = new QGridLayout(w);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    tabWidget = new QTabWidget(w);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setFocusPolicy(Qt::TabFocus);
    tabWidget->setAutoFillBackground(true);
    tabWidget->setUsesScrollButtons(true);

    // Created without a parent; addTab below reparents it to the tab widget.
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    auto* grid3 = new QGridLayout(tab_2);
    grid3->setObjectName(QStringLiteral("gridLayout_3"));
    auto* row2 = new QHBoxLayout();
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    pushButton_logScroll = ToggleButton(tab_2, "pushButton_logScroll", ":/icons/icons/scroll.ico");
    row2->addWidget(pushButton_logScroll);
    // The spacer takes the row's spare width, which keeps the buttons at the left.
    row2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid3->addLayout(row2, 0, 0);
    plainTextEdit = new QPlainTextEdit(tab_2);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid3->addWidget(plainTextEdit, 1, 0);
    tabWidget->addTab(tab_2, QCoreApplication::translate("QEventWindow", "Log Window"));

    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    auto* grid = new QGridLayout(tab);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    pushButton_eventScroll = ToggleButton(tab, "pushButton_eventScroll", ":/icons/icons/scroll.ico");
    pushButton_eventExpand = ToggleButton(tab, "pushButton_eventExpand", ":/icons/icons/down.ico");
    row->addWidget(pushButton_eventScroll);
    row->addWidget(pushButton_eventExpand);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(row, 0, 0);
    eventView = new QTreeView(tab);
    eventView->setObjectName(QStringLiteral("eventView"));
    eventView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    eventView->setAutoFillBackground(true);
    eventView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    eventView->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(eventView, 1, 0);
    tabWidget->addTab(tab, QIcon(QStringLiteral(":/icons/icons/list_log_16x16.ico")),
                      QCoreApplication::translate("QEventWindow", "Sniffer Events"));

    gridLayout_2->addWidget(tabWidget, 0, 0);
    // Index 0 is the first tab added, "Log Window", so the window opens on the log.
    tabWidget->setCurrentIndex(0);
}
