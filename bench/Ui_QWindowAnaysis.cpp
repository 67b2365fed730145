/*
 * Builds the packet-analysis dialog: a horizontal splitter filling the dialog's grid, with the
 * table view on the left and, on the right, a widget whose vertical layout stacks a Select All
 * box, three groups of type boxes, an empty waveform group and a spacer. NamedLayout, Group and
 * TypeBox cut the repetition of naming, parenting and adding. Widgets get their parents as they
 * are made and parentless layouts are nested afterwards, so the dialog ends up owning everything.
 * retranslateUi runs last and sets every text.
 */
#include "Ui_QWindowAnaysis.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Given an owner, the layout is installed on that widget at construction; without one it stays
// parentless until another layout takes it through addLayout.
template <class Layout>
Layout* NamedLayout(const char* name, QWidget* owner = nullptr) {
    auto* layout = owner ? new Layout(owner) : new Layout();
    layout->setObjectName(QLatin1String(name));
    return layout;
}

// Returns the box and writes its new grid through the reference, so one call yields both; the grid
// is installed on the box, so whatever goes into it is laid out inside the box.
QGroupBox* Group(QWidget* owner, const char* name, const char* gridName, QGridLayout*& grid) {
    auto* box = new QGroupBox(owner);
    box->setObjectName(QLatin1String(name));
    box->setAutoFillBackground(true);
    grid = NamedLayout<QGridLayout>(gridName, box);
    return box;
}

// A type box: checked at start, as small as its text allows.
QCheckBox* TypeBox(QWidget* owner, const char* name, QBoxLayout* into) {
    auto* box = new QCheckBox(owner);
    box->setObjectName(QLatin1String(name));
    box->setAutoFillBackground(true);
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    box->setChecked(true);
    // Each caller passes a layout it later nests in the same group box's grid, so the box's parent
    // and its final layout agree.
    into->addWidget(box);
    return box;
}

}  // namespace

void Ui_QWindowAnaysis::setupUi(QDialog* QWindowAnaysis) {
    if (QWindowAnaysis->objectName().isEmpty()) QWindowAnaysis->setObjectName(QStringLiteral("QWindowAnaysis"));
    QWindowAnaysis->resize(609, 353);
    QWindowAnaysis->setAutoFillBackground(true);
    gridLayout = NamedLayout<QGridLayout>("gridLayout", QWindowAnaysis);
    // The splitter is placed in the dialog's grid only at the end, after both panes are added.
    splitter = new QSplitter(QWindowAnaysis);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOrientation(Qt::Horizontal);
    tableView = new QTableView(splitter);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAutoFillBackground(true);
    splitter->addWidget(tableView);

    // A splitter takes widgets, not layouts, so the filter column gets this container widget to
    // carry verticalLayout_5.
    verticalLayoutWidget_11 = new QWidget(splitter);
    verticalLayoutWidget_11->setObjectName(QStringLiteral("verticalLayoutWidget_11"));
    verticalLayout_5 = NamedLayout<QVBoxLayout>("verticalLayout_5", verticalLayoutWidget_11);
    verticalLayout_5->setContentsMargins(0, 0, 0, 0);

    // Created without an owner; verticalLayout_5 takes it below.
    horizontalLayout_4 = NamedLayout<QHBoxLayout>("horizontalLayout_4");
    m_checkBox_SelectAll = new QCheckBox(verticalLayoutWidget_11);
    m_checkBox_SelectAll->setObjectName(QStringLiteral("m_checkBox_SelectAll"));
    m_checkBox_SelectAll->setAutoFillBackground(true);
    m_checkBox_SelectAll->setChecked(true);
    horizontalLayout_4->addWidget(m_checkBox_SelectAll);
    verticalLayout_5->addLayout(horizontalLayout_4);

    // Ping group: one row of two boxes; Group also sets gridLayout_3.
    groupBox_ping = Group(verticalLayoutWidget_11, "groupBox_ping", "gridLayout_3", gridLayout_3);
    horizontalLayout = NamedLayout<QHBoxLayout>("horizontalLayout");
    m_checkBox_SignalStrength = TypeBox(groupBox_ping, "m_checkBox_SignalStrength", horizontalLayout);
    m_checkBox_EndPowerTransfer = TypeBox(groupBox_ping, "m_checkBox_EndPowerTransfer", horizontalLayout);
    gridLayout_3->addLayout(horizontalLayout, 0, 0, 1, 1);
    verticalLayout_5->addWidget(groupBox_ping);

    // Identification group: two columns of two boxes side by side, each column a vertical layout
    // inside horizontalLayout_2.
    groupBox_Identification =
        Group(verticalLayoutWidget_11, "groupBox_Identification", "gridLayout_4", gridLayout_4);
    horizontalLayout_2 = NamedLayout<QHBoxLayout>("horizontalLayout_2");
    verticalLayout_3 = NamedLayout<QVBoxLayout>("verticalLayout_3");
    m_checkBox_Identification = TypeBox(groupBox_Identification, "m_checkBox_Identification", verticalLayout_3);
    m_checkBox_ExtendedIdentification =
        TypeBox(groupBox_Identification, "m_checkBox_ExtendedIdentification", verticalLayout_3);
    horizontalLayout_2->addLayout(verticalLayout_3);
    verticalLayout_2 = NamedLayout<QVBoxLayout>("verticalLayout_2");
    m_checkBox_Configuration = TypeBox(groupBox_Identification, "m_checkBox_Configuration", verticalLayout_2);
    m_checkBox_PowerControlHoldOff =
        TypeBox(groupBox_Identification, "m_checkBox_PowerControlHoldOff", verticalLayout_2);
    horizontalLayout_2->addLayout(verticalLayout_2);
    gridLayout_4->addLayout(horizontalLayout_2, 0, 0, 1, 1);
    verticalLayout_5->addWidget(groupBox_Identification);

    // Power transfer group: the same two-by-two shape as the identification group.
    groupBox_transfer = Group(verticalLayoutWidget_11, "groupBox_transfer", "gridLayout_5", gridLayout_5);
    horizontalLayout_3 = NamedLayout<QHBoxLayout>("horizontalLayout_3");
    verticalLayout_4 = NamedLayout<QVBoxLayout>("verticalLayout_4");
    m_checkBox_ReceivedPower = TypeBox(groupBox_transfer, "m_checkBox_ReceivedPower", verticalLayout_4);
    m_checkBox_Proprietary = TypeBox(groupBox_transfer, "m_checkBox_Proprietary", verticalLayout_4);
    horizontalLayout_3->addLayout(verticalLayout_4);
    verticalLayout = NamedLayout<QVBoxLayout>("verticalLayout");
    m_checkBox_ControlError = TypeBox(groupBox_transfer, "m_checkBox_ControlError", verticalLayout);
    m_checkBox_ChargeStatus = TypeBox(groupBox_transfer, "m_checkBox_ChargeStatus", verticalLayout);
    horizontalLayout_3->addLayout(verticalLayout);
    gridLayout_5->addLayout(horizontalLayout_3, 0, 0, 1, 1);
    verticalLayout_5->addWidget(groupBox_transfer);

    // The waveform group gets no layout or children here; it is only a titled box in the column.
    groupBox_wave = new QGroupBox(verticalLayoutWidget_11);
    groupBox_wave->setObjectName(QStringLiteral("groupBox_wave"));
    groupBox_wave->setAutoFillBackground(true);
    verticalLayout_5->addWidget(groupBox_wave);
    // Expanding vertically, the spacer takes the spare height so the boxes above keep to the top
    // of the column; 315 by 13 is only its size hint.
    verticalSpacer = new QSpacerItem(315, 13, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_5->addItem(verticalSpacer);

    splitter->addWidget(verticalLayoutWidget_11);
    gridLayout->addWidget(splitter, 0, 0, 1, 1);
    // Must stay last: retranslateUi dereferences every check box and group box pointer set above
    // without a null check.
    retranslateUi(QWindowAnaysis);
}

void Ui_QWindowAnaysis::retranslateUi(QDialog* QWindowAnaysis) {
    auto tr = [](const char* text) { return QCoreApplication::translate("QWindowAnaysis", text, nullptr); };
    QWindowAnaysis->setWindowTitle(tr("Dialog"));
    m_checkBox_SelectAll->setText(tr("Select All"));
    groupBox_ping->setTitle(tr("Ping Phase"));
    m_checkBox_SignalStrength->setText(tr("SignalStrength"));
    m_checkBox_EndPowerTransfer->setText(tr("EndPowerTransfer"));
    groupBox_Identification->setTitle(tr("Identification Configuration Phase"));
    m_checkBox_Identification->setText(tr("Identification"));
    m_checkBox_ExtendedIdentification->setText(tr("ExtendedIdentification"));
    m_checkBox_Configuration->setText(tr("Configuration"));
    m_checkBox_PowerControlHoldOff->setText(tr("PowerControlHoldOff"));
    // The source text, trailing space included, is the lookup key for translate; changing it
    // leaves existing translations unmatched.
    groupBox_transfer->setTitle(tr("Power Transfer Phase "));
    m_checkBox_ReceivedPower->setText(tr("ReceivedPower"));
    m_checkBox_Proprietary->setText(tr("Proprietary"));
    m_checkBox_ControlError->setText(tr("ControlError"));
    m_checkBox_ChargeStatus->setText(tr("ChargeStatus"));
    groupBox_wave->setTitle(tr("Command Waveform"));
}
