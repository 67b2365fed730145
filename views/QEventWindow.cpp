#include "QEventWindow.h"

#include "CUtil.h"
#include "EventCodes.h"
#include "QiHeaders.h"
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

#include <algorithm>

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
    : EmbeddedDialog(parent), m_clock(clock ? std::move(clock) : ViewClock::System()) {
    m_ui.setupUi(this);
    connect(m_ui.pushButton_logScroll, &QPushButton::clicked, this, &QEventWindow::logScroll);
    connect(m_ui.pushButton_eventScroll, &QPushButton::clicked, this, &QEventWindow::eventScroll);
    connect(m_ui.pushButton_eventExpand, &QPushButton::clicked, this, &QEventWindow::eventExpand);
    connect(m_ui.eventView, &QTreeView::clicked, this, &QEventWindow::eventClidked);
    connect(m_ui.tabWidget, &QTabWidget::currentChanged, this, [this] { CatchUpTree(); });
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
    TrimTree();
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
    case EventType::SignalLost:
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
        AppendRow(m_root, item);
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
    AppendRow(m_root, group);
    RememberExpand(group);
    if (phase == QiPhase::Negotiation) m_phases.SetCalibrating(true);
    return group;
}

void QEventWindow::AttachEvent(const std::shared_ptr<MsgInfo>& record) {
    const MsgInfo& r = *record;
    if (r.type == EventType::DigitalPing || r.type == RxHeader::ControlError) {
        auto* leaf = new QStandardItemEx(Icon("event"), r.str, ModeRecord);
        if (!m_run_group) {
            const bool ping = r.type == EventType::DigitalPing;
            m_run_group = new QStandardItemEx(
                Icon("group"), ping ? QStringLiteral("Digital Ping") : QStringLiteral("Control Error"),
                ping ? ModeDigitalPingRun : ModeControlErrorRun);
            AppendRow(m_phase_group, m_run_group);
            RememberExpand(m_run_group);
        }
        AppendRow(m_run_group, leaf);
        NoteWidth(leaf, 3);
        leaf->Accumulate(record);
        m_run_group->AddRunMember(r);
        // In a live capture long runs keep their newest leaves only; the
        // title counts them all. A review shows every leaf.
        if (!m_review && m_run_group->rowCount() > kRunLeafCap)
            RemoveRows(m_run_group, 0, m_run_group->rowCount() - kRunLeafCap);
        RenameRunGroup();
        return;
    }
    QString text = r.str;
    if (r.m_direction == Direction::Tx) text = QStringLiteral("Tx ") + r.str;
    if (r.m_direction == Direction::Rx) text = QStringLiteral("Rx ") + r.str;
    const char* icon = r.type == EventType::ReceiverDeviceStatus ? "info"
                       : r.type == EventType::SignalLost         ? "ept"
                                                                 : "event";
    auto* leaf = new QStandardItemEx(Icon(icon), text, ModeRecord);
    AppendRow(m_phase_group, leaf);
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
    AppendRow(m_root, item);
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
    if (limit < 1) return;
    auto forgetRunGroupIn = [this](int first, int count) {
        if (m_run_group && m_run_group->parent() == m_phase_group) {
            const int at = m_run_group->row();
            if (at >= first && at < first + count) m_run_group = nullptr;
        }
    };
    if (m_review) {
        // A review trims as the batch step always has: at most ten rows a
        // batch, the second row each time.
        for (int i = 0; i < 10 && m_phase_group->rowCount() > limit; ++i) {
            forgetRunGroupIn(1, 1);
            RemoveRows(m_phase_group, 1, 1);
        }
        return;
    }
    const int rows = m_phase_group->rowCount();
    if (rows <= limit) return;
    // Live, everything above the cap goes in one removal, so a fast capture
    // cannot outgrow the trim; the first row always stays.
    const int excess = rows - limit;
    forgetRunGroupIn(1, excess);
    RemoveRows(m_phase_group, 1, excess);
}

void QEventWindow::TrimTree() {
    // A live capture keeps at most the row cap of rows in the whole tree, as
    // the log keeps at most that many lines: the oldest finished phase groups
    // go first, with the time-out and contract rows between them. The start
    // row and the open phase group (with its run group) stay; everything
    // stays in the event file and the event log.
    if (m_review || m_row_cap < 1 || m_tree_rows <= m_row_cap || !m_root) return;
    int excess = m_tree_rows - m_row_cap;
    std::vector<int> doomed;
    for (int i = 0; i < m_root->rowCount() && excess > 0; ++i) {
        auto* item = static_cast<QStandardItemEx*>(m_root->child(i));
        if (!item || item == m_phase_group || item->Mode() == ModeStart) continue;
        doomed.push_back(i);
        excess -= 1 + Descendants(item);
    }
    // From the bottom up, so the rows above keep their places; neighbours go
    // in one removal.
    for (size_t k = doomed.size(); k > 0;) {
        size_t first = k - 1;
        while (first > 0 && doomed[first - 1] == doomed[first] - 1) --first;
        RemoveRows(m_root, doomed[first], int(k - first));
        k = first;
    }
}

int QEventWindow::Descendants(const QStandardItem* item) {
    int n = 0;
    for (int i = 0; i < item->rowCount(); ++i)
        if (const QStandardItem* c = item->child(i)) n += 1 + Descendants(c);
    return n;
}

void QEventWindow::AppendRow(QStandardItem* parent, QStandardItem* item) {
    parent->appendRow(item);
    ++m_tree_rows;
}

void QEventWindow::RemoveRows(QStandardItem* parent, int first, int count) {
    for (int i = first; i < first + count && i < parent->rowCount(); ++i)
        if (const QStandardItem* c = parent->child(i)) m_tree_rows -= 1 + Descendants(c);
    parent->removeRows(first, count);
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

int QEventWindow::WidestOpenRow(const QStandardItem* item, int depth) const {
    int widest = ItemWidth(item, depth);
    if (!m_ui.eventView->isExpanded(item->index())) return widest;
    for (int i = 0; i < item->rowCount(); ++i)
        if (const QStandardItem* c = item->child(i)) widest = std::max(widest, WidestOpenRow(c, depth + 1));
    return widest;
}

void QEventWindow::FitColumn() {
    QTreeView* view = m_ui.eventView;
    if (m_width_unknown) {
        // Rows came in while the tree was out of sight: measure every open
        // row once (the toolkit's own measure takes only those in view).
        view->resizeColumnToContents(0);
        m_column_width = view->columnWidth(0);
        if (m_root) m_column_width = std::max(m_column_width, WidestOpenRow(m_root, 0));
        view->setColumnWidth(0, m_column_width);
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

void QEventWindow::CatchUpTree() {
    // Batches that came while the tree was out of sight left it unexpanded
    // and its column unmeasured: done when it comes into view, not only at
    // the next batch (none comes after a stop or a review).
    if (!TreeVisible() || !m_tree_scroll) return;
    if (m_phase_group && m_expand_all) ExpandNew();
    if (m_width_unknown) FitColumn();
}

void QEventWindow::showEvent(QShowEvent* event) {
    EmbeddedDialog::showEvent(event);
    CatchUpTree();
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
    m_tree_rows = 0;
    NewRoot();
    // The next fit measures the new tree whole: its start row comes before
    // any batch.
    m_column_width = 0;
    m_batch_width = 0;
    m_width_unknown = true;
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
