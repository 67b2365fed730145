#include "QEventWindow.h"

#include "CUtil.h"
#include "EventCodes.h"
#include "QStandardItemEx.h"
#include "SystemText.h"
#include "ViewClock.h"
#include "ViewSettings.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Groups made while the tree could not be expanded are remembered up to
// this many; beyond it the next visible batch expands the whole tree once.
constexpr size_t kMaxPendingExpand = 2000;

const char* const kOpenTitles[] = {"", "Power Ping Phase", "ID & Configure Phase", "Nego Phase",
                                   "Calibration Phase", "Power Transfer Phase"};
const char* const kCountTitles[] = {"",
                                    "Power Ping Phase (%1 events)",
                                    "Power Identify&Configure Phase (%1 events)",
                                    "Negotiation Phase (%1 events)",
                                    "Calibration Phase (%1 events)",
                                    "Power Transfer Phase (%1 events)"};

bool ValidPhase(int p) { return p >= 1 && p <= 5; }

QString RunValueText(const QStandardItemEx::RunValue& v) {
    return QString::asprintf("%.1f", double(v.value)) + QLatin1Char('%') +
           QString::asprintf(" %dHZ", v.frequency);
}

}  // namespace

QEventWindow::QEventWindow(QWidget* parent, std::shared_ptr<ViewClock> clock)
    : QDialog(parent), m_clock(clock ? std::move(clock) : ViewClock::System()) {
    m_ui.setupUi(this);
    connect(m_ui.pushButton_logScroll, &QPushButton::clicked, this, &QEventWindow::logScroll);
    connect(m_ui.pushButton_eventScroll, &QPushButton::clicked, this, &QEventWindow::eventScroll);
    connect(m_ui.pushButton_eventExpand, &QPushButton::clicked, this, &QEventWindow::eventExpand);
    connect(m_ui.eventView, &QTreeView::clicked, this, &QEventWindow::eventClidked);
    setMinimumSize(10, 10);
    m_ui.tabWidget->setCurrentIndex(0);
    m_ui.eventView->header()->hide();
    m_ui.eventView->header()->setStretchLastSection(false);
    // One line per row: without this every retitle measures rows from the top.
    m_ui.eventView->setUniformRowHeights(true);
    m_root_name = QStringLiteral("Vuvaziv @ ") + QString::fromStdString(CUtil::TimeString(m_clock->Now()));

    const std::pair<const char*, const char*> icons[] = {
        {"Project", ":/icons/icons/catalog.ico"},
        {"event", ":/icons/icons/event_2_24x24.ico"},
        {"group", ":/icons/icons/multi_windows_24x24.ico"},
        {"start", ":/icons/icons/go.ico"},
        {"stop", ":/icons/icons/stop_24x24.ico"},
        {"ept", ":/icons/icons/warning_24x24.ico"},
        {"expand", ":/icons/icons/right.ico"},
        {"expand_close", ":/icons/icons/down.ico"},
        {"info", ":/icons/icons/info_24x24.ico"},
    };
    for (const auto& i : icons) m_icons.insert(QString::fromLatin1(i.first), QIcon(QString::fromLatin1(i.second)));

    m_model = new QStandardItemModel();
    m_ui.eventView->setModel(m_model);
    NewRoot();
    m_ui.tab->setAutoFillBackground(true);
    m_ui.eventView->setAutoFillBackground(true);
    setAutoFillBackground(true);
    m_ui.eventView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log_scroll = true;
    m_tree_scroll = true;
    eventExpand();
    m_counter = 1;
    m_start_time = QTime(0, 0);  // log times before any start count from midnight
    m_row_cap = ViewSettings::WindowTimeMinutes() * 50;
    // The pane holds at most the row cap of lines; appending never rebuilds it.
    m_ui.plainTextEdit->setReadOnly(true);
    m_ui.plainTextEdit->setUndoRedoEnabled(false);
    m_ui.plainTextEdit->setMaximumBlockCount(m_row_cap);
    m_ui.plainTextEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui.plainTextEdit, &QPlainTextEdit::customContextMenuRequested, this,
            &QEventWindow::slot_textmenu);
    m_open_dir = new QAction(tr("Open Saved Dir"), m_ui.plainTextEdit);
    connect(m_open_dir, &QAction::triggered, this, &QEventWindow::slot_openDir);
}

QEventWindow::~QEventWindow() {
    m_ui.eventView->setModel(nullptr);
    delete m_model;
    m_files.Close();
}

QIcon QEventWindow::Icon(const char* name) const {
    return m_icons.value(QString::fromLatin1(name));
}

QString QEventWindow::FileStamp() const {
    return QString::fromStdString(CUtil::FileTimeString(m_clock->Now()));
}

void QEventWindow::NewRoot() {
    m_root = new QStandardItemEx(Icon("Project"), m_root_name, ModeRoot);
    m_model->appendRow(m_root);
    m_phase_group = nullptr;
    m_run_group = nullptr;
    m_phases.SetPhase(QiPhase::PowerPing);
}

bool QEventWindow::TreeVisible() const {
    return m_ui.eventView->isVisible();
}

// ---- the batch ------------------------------------------------------------

void QEventWindow::ProcessEvents(const Batch& events) {
    for (const std::shared_ptr<MsgInfo>& record : events)
        if (record) AddRecord(record);

    const bool visible = TreeVisible();
    if (!(visible && m_tree_scroll)) m_width_unknown = true;
    if (m_phase_group && visible && m_expand_all) ExpandNew();
    TrimPhaseGroup();
    if (visible && m_tree_scroll) m_ui.eventView->scrollToBottom();
    RenameRoot();
    if (visible && m_tree_scroll) FitColumn();
    RefreshLogText();
    // A crash loses at most the batch being written.
    m_files.FlushLog();
}

void QEventWindow::AddRecord(const std::shared_ptr<MsgInfo>& record) {
    MsgInfo& r = *record;
    // The file gets the record as it arrived, before it is numbered.
    if (m_files.EventFileOpen()) m_files.WriteRecord(r);

    const int number = m_counter++;
    r.common.eventNumber = number;
    r.SetEventNumber(number);

    switch (r.type) {
    case EventType::DigitalPing:
        AppendLogLine(number, r.str, Direction::None, r.StartUs());
        break;
    case EventType::CepTimeout:
        AddErrorItem(r);
        return;
    case EventType::ReceiverDeviceStatus:
    case EventType::PowerTransferContract:
        break;
    default: {
        const QString text =
            ViewSettings::LogHex() ? SystemTextToQString(r.packet.PacketData) : r.str;
        AppendLogLine(number, text, int(r.m_direction), r.StartUs());
        break;
    }
    }

    if (r.type == EventType::PowerTransferContract) {
        auto* item = new QStandardItemEx(Icon("info"), r.str, ModeErrorItem);
        item->ShareRecord(record);
        m_root->appendRow(item);
        NoteWidth(item, 1);
        FinishPhaseGroup();
        return;
    }

    if (!m_phase_group || m_phases.Classify(r) != m_phases.Phase())
        m_phase_group = OpenPhaseGroup(r);
    AttachEvent(record);
    RenamePhaseGroup();
}

void QEventWindow::FinishPhaseGroup() {
    // A finished phase stays in the tree but folded: the view lays out every
    // open row on each insertion, so open finished groups would make every
    // tick slower the longer a capture runs. A click opens one again.
    // Its run groups fold too: the view keeps a tracked index for every open
    // row, and the model updates all of them on every insertion.
    if (m_phase_group) {
        QTreeView* view = m_ui.eventView;
        for (int i = 0; i < m_phase_group->rowCount(); ++i) {
            QStandardItem* row = m_phase_group->child(i);
            if (row && row->hasChildren()) view->collapse(row->index());
        }
        view->collapse(m_phase_group->index());
    }
    m_phase_group = nullptr;
    m_run_group = nullptr;
}

QStandardItemEx* QEventWindow::OpenPhaseGroup(const MsgInfo& record) {
    FinishPhaseGroup();
    m_phases.SetPhase(m_phases.Classify(record));
    const int phase = m_phases.Phase();
    auto* group = new QStandardItemEx(
        Icon("group"), QString::fromLatin1(ValidPhase(phase) ? kOpenTitles[phase] : ""), ModePhaseGroup);
    m_root->appendRow(group);
    RememberExpand(group);
    if (phase == QiPhase::Negotiation) m_phases.SetCalibrating(true);
    return group;
}

void QEventWindow::AttachEvent(const std::shared_ptr<MsgInfo>& record) {
    const MsgInfo& r = *record;
    if (r.type == EventType::DigitalPing || r.type == 0x03) {
        auto* leaf = new QStandardItemEx(Icon("event"), r.str, ModeRecord);
        if (!m_run_group) {
            const bool ping = r.type == EventType::DigitalPing;
            m_run_group = new QStandardItemEx(
                Icon("group"), ping ? QStringLiteral("Digital Ping") : QStringLiteral("Control Error"),
                ping ? ModeDigitalPingRun : ModeControlErrorRun);
            m_phase_group->appendRow(m_run_group);
            RememberExpand(m_run_group);
        }
        m_run_group->appendRow(leaf);
        NoteWidth(leaf, 3);
        leaf->Accumulate(record);
        m_run_group->AddRunMember(r);
        // Long runs keep their newest leaves only; the title counts them all.
        if (m_run_group->rowCount() > kRunLeafCap)
            m_run_group->removeRows(0, m_run_group->rowCount() - kRunLeafCap);
        RenameRunGroup();
        return;
    }
    QString text = r.str;
    if (r.m_direction == Direction::Tx) text = QStringLiteral("Tx ") + r.str;
    if (r.m_direction == Direction::Rx) text = QStringLiteral("Rx ") + r.str;
    auto* leaf = new QStandardItemEx(Icon(r.type == EventType::ReceiverDeviceStatus ? "info" : "event"),
                                     text, ModeRecord);
    m_phase_group->appendRow(leaf);
    NoteWidth(leaf, 2);
    leaf->Accumulate(record);
    m_run_group = nullptr;
}

void QEventWindow::RenameRunGroup() {
    if (!m_run_group) return;
    const QString format = m_phases.Phase() == QiPhase::PowerPing
                               ? QStringLiteral("Digital Ping: %1 to %2 (%3 events)")
                               : QStringLiteral("Control Error: %1 to %2 (%3 events)");
    const bool any = m_run_group->RunMemberCount() > 0;
    m_run_group->setText(format.arg(any ? RunValueText(m_run_group->RunMin()) : QString(),
                                    any ? RunValueText(m_run_group->RunMax()) : QString())
                             .arg(m_run_group->RunMemberCount()));
}

void QEventWindow::RenamePhaseGroup() {
    const int phase = m_phases.Phase();
    if (!m_phase_group || !ValidPhase(phase)) return;
    m_phase_group->setText(QString::fromLatin1(kCountTitles[phase])
                               .arg(m_phase_group->Record().eventG.eventCount));
}

void QEventWindow::RenameRoot() {
    if (!m_root) return;
    m_root->setText(QStringLiteral("%1 (%2 events)").arg(m_root_name).arg(m_root->Record().eventG.eventCount));
}

void QEventWindow::AddErrorItem(const MsgInfo& record) {
    auto* item = new QStandardItemEx(Icon("ept"), SystemTextToQString(record.common.logData),
                                     ModeErrorItem);
    m_root->appendRow(item);
    NoteWidth(item, 1);
    MsgInfo& own = item->OwnRecord();
    own.common.eventNumber = m_counter;
    own.common.logData = record.common.logData;
    own.common.typeString = record.common.typeString;
    own.common.Summary = record.common.Summary;
    own.timingsample.time = CUtil::TimeString(m_clock->Now());
    AppendLogLine(m_counter, SystemTextToQString(record.common.logData), Direction::None);
    own.SetEventNumber(m_counter);
    ++m_counter;
    FinishPhaseGroup();
    RenameRoot();
    m_phases.SetCalibrating(false);
    m_phases.SetPhase(QiPhase::PowerPing);
}

void QEventWindow::TrimPhaseGroup() {
    if (!m_phase_group) return;
    const int limit = m_row_cap / 10;
    const int rows = m_phase_group->rowCount();
    if (limit < 1 || rows <= limit) return;
    // Everything above the cap goes in one removal, so a fast capture cannot
    // outgrow the trim; the first row always stays.
    const int excess = rows - limit;
    if (m_run_group && m_run_group->parent() == m_phase_group) {
        const int at = m_run_group->row();
        if (at >= 1 && at < 1 + excess) m_run_group = nullptr;
    }
    m_phase_group->removeRows(1, excess);
}

void QEventWindow::RememberExpand(QStandardItemEx* group) {
    if (m_expand_everything) return;
    if (m_to_expand.size() >= kMaxPendingExpand) {
        m_expand_everything = true;
        m_to_expand.clear();
        return;
    }
    m_to_expand.emplace_back(group->index());
}

int QEventWindow::ItemWidth(const QStandardItem* item, int depth) const {
    const QTreeView* view = m_ui.eventView;
    const QFontMetrics fm(view->font());
    // Indentation of the depth, the icon and the item's margins.
    const int frame = view->indentation() * (depth + 1) +
                      view->style()->pixelMetric(QStyle::PM_SmallIconSize) + 16;
    const QString text = item->text();
    // A bound first: most rows are shorter than the column already is.
    const int bound = frame + fm.maxWidth() * text.size();
    if (bound <= m_column_width) return 0;
    return frame + fm.horizontalAdvance(text);
}

void QEventWindow::NoteWidth(const QStandardItem* item, int depth) {
    if (m_width_unknown) return;
    m_batch_width = std::max(m_batch_width, ItemWidth(item, depth));
}

void QEventWindow::FitColumn() {
    QTreeView* view = m_ui.eventView;
    if (m_width_unknown) {
        // Rows came in while the tree was out of sight: measure it once.
        view->resizeColumnToContents(0);
        m_column_width = view->columnWidth(0);
        m_width_unknown = false;
        m_batch_width = 0;
        return;
    }
    // Only the rows of this batch and the retitled groups can widen the
    // column; measuring the whole tree every tick would grow with it.
    int width = m_batch_width;
    if (m_root) width = std::max(width, ItemWidth(m_root, 0));
    if (m_phase_group) width = std::max(width, ItemWidth(m_phase_group, 1));
    if (m_run_group) width = std::max(width, ItemWidth(m_run_group, 2));
    m_batch_width = 0;
    if (width > m_column_width) {
        m_column_width = width;
        view->setColumnWidth(0, width);
    }
}

void QEventWindow::ExpandNew() {
    QTreeView* view = m_ui.eventView;
    if (m_expand_everything) {
        // Everything that is not finished: the root and the current phase.
        view->expand(m_root->index());
        if (m_phase_group) view->expandRecursively(m_phase_group->index());
    } else {
        view->expand(m_root->index());
        // Groups finished within the batch stay folded.
        const QModelIndex current = m_phase_group ? m_phase_group->index() : QModelIndex();
        for (const QPersistentModelIndex& i : m_to_expand)
            if (i.isValid() && current.isValid() && (i == current || i.parent() == current))
                view->expand(i);
    }
    m_expand_everything = false;
    m_to_expand.clear();
}

void QEventWindow::Clear() {
    m_phase_group = nullptr;
    m_run_group = nullptr;
    m_root = nullptr;
    m_to_expand.clear();
    m_model->removeRows(0, m_model->rowCount());
    NewRoot();
    m_column_width = 0;
    m_batch_width = 0;
    m_log_lines.clear();
    m_pending_log.clear();
    m_ui.plainTextEdit->clear();
}

bool QEventWindow::UpdateTabFont() {
    const bool focused = hasFocus() || m_ui.tabWidget->hasFocus() || m_ui.eventView->hasFocus() ||
                         m_ui.plainTextEdit->hasFocus();
    QTabBar* bar = m_ui.tabWidget->tabBar();
    QFont f = bar->font();
    f.setBold(focused);
    bar->setFont(f);
    return focused;
}

// ---- slots ------------------------------------------------------------------

void QEventWindow::logScroll() {
    m_log_scroll = m_ui.pushButton_logScroll->isChecked();
}

void QEventWindow::eventScroll() {
    m_tree_scroll = m_ui.pushButton_eventScroll->isChecked();
}

void QEventWindow::eventExpand() {
    m_expand_all = m_ui.pushButton_eventExpand->isChecked();
    if (m_expand_all) {
        m_ui.pushButton_eventExpand->setIcon(Icon("expand_close"));
        m_expand_everything = true;  // the whole tree opens at the next batch
    } else {
        m_ui.pushButton_eventExpand->setIcon(Icon("expand"));
        m_ui.eventView->collapseAll();
        if (m_root) m_ui.eventView->expand(m_root->index());
    }
}

void QEventWindow::eventClidked(const QModelIndex& index) {
    auto* item = static_cast<QStandardItemEx*>(m_model->itemFromIndex(index));
    if (!item) return;
    const int mode = item->Mode();
    if (mode == ModeDigitalPingRun || mode < ModeNone || mode > ModeErrorItem) return;
    emit EventWindowSelect_Signal(item->Record(), StandardItemMode(mode));
}
