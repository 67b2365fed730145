/*
 * Builds the update-offer window's widgets on the given main window. The top row holds a text
 * browser across four columns. Under it is a nested row with a progress bar and a speed label. The
 * bottom row has the skip box, an expanding spacer, Download and Close. The window also gets a
 * menu bar, a toolbar and a status bar. Every widget is parented to the window or its central
 * widget, so Qt deletes them with it. The form keeps only the pointers, and they stay null until
 * setupUi has run.
 */
#include "Ui_RadovodOviziroClass.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>

void Ui_RadovodOviziroClass::setupUi(QMainWindow* window) {
    // A name the window already has is kept; only an unnamed window gets the form's name.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("RadovodOviziroClass"));
    window->resize(366, 285);
    // Relative to the working folder: a missing file leaves the default icon.
    window->setWindowIcon(QIcon(QStringLiteral("../Vuvaziv/icons/Vedeze.bmp")));
    window->setWindowTitle(QStringLiteral("RadovodOviziro"));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // Passing the central widget makes this the central widget's own layout, so its children are
    // placed by it.
    gridLayout_2 = new QGridLayout(centralWidget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(6);
    gridLayout_2->setContentsMargins(11, 11, 11, 11);

    textBrowser = new QTextBrowser(centralWidget);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    // Row 0, column 0, spanning one row and four columns, so the browser sits above the three
    // widgets and the spacer of row 2.
    gridLayout_2->addWidget(textBrowser, 0, 0, 1, 4);

    // Created without a parent; it becomes owned when addLayout puts it into gridLayout_2 below.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    progressBar = new QProgressBar(centralWidget);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    gridLayout->addWidget(progressBar, 0, 0);
    label_speed = new QLabel(centralWidget);
    label_speed->setObjectName(QStringLiteral("label_speed"));
    gridLayout->addWidget(label_speed, 0, 1);
    gridLayout_2->addLayout(gridLayout, 1, 0, 1, 4);

    checkBox = new QCheckBox(centralWidget);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setText(QStringLiteral("Skip this version"));
    gridLayout_2->addWidget(checkBox, 2, 0);
    // The expanding spacer takes the free width of column 1, pushing Download and Close to the
    // right edge.
    horizontalSpacer = new QSpacerItem(183, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout_2->addItem(horizontalSpacer, 2, 1);
    pushButton_download = new QPushButton(centralWidget);
    pushButton_download->setObjectName(QStringLiteral("pushButton_download"));
    pushButton_download->setText(QStringLiteral("Download"));
    gridLayout_2->addWidget(pushButton_download, 2, 2);
    pushButton_close = new QPushButton(centralWidget);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_close->setText(QStringLiteral("Close"));
    gridLayout_2->addWidget(pushButton_close, 2, 3);
    // From here the window owns the central widget and everything built on it.
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 366, 23));
    window->setMenuBar(menuBar);
    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);
}
