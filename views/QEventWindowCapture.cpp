/*
 * Marks the start and end of an acquisition in the event tree, opens and closes the capture files,
 * and feeds the log pane. StartAcquisition restarts numbering at 1, adds a start row under the
 * root, renames the root, opens new files and sets the row cap from the window-time setting.
 * StopAcquisition adds a stop row, renames the root and closes the files. Each log line goes
 * through AppendLogLine, which writes the file form at once and buffers the pane form.
 * RefreshLogText later moves that buffer into the pane in one append.
 */
#include "QEventWindow.h"

#include "CUtil.h"
#include "EventCodes.h"
#include "EventLogFormat.h"
#include "LogFile.h"
#include "QStandardItemEx.h"
#include "SystemText.h"
#include "ViewClock.h"
#include "ViewSettings.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeView>
#include <QUrl>

// The event window's start and stop items, its capture files and its log.

void QEventWindow::FillMarkItem(QStandardItemEx* item, const QString& itemText,
                                const char* typeString, const char* summary,
                                const std::string& time) {
    // The mark row's own record is what a click on it hands on: item text, type, summary with the
    // time appended, and the current number, which the caller increments after.
    MsgInfo& r = item->OwnRecord();
    r.common.logData = QStringToSystemText(itemText);
    r.common.typeString = typeString;
    r.common.Summary = std::string(summary) + time;
    r.timingsample.time = time;
    r.common.eventNumber = m_counter;
    r.device = ViewSettings::DeviceTexts();
}

void QEventWindow::StartAcquisition(const QString&) {
    // Reset before the start row is built, so that row and its log line both take number 1.
    m_counter = 1;
    const std::string t = CUtil::TimeString(m_clock->Now());
    const QString tq = QString::fromStdString(t);
    // Log lines are timed against this moment: EventLogFormat::Make takes it with every line.
    m_start_time = m_clock->TimeOfDay();
    const QString text = QStringLiteral("Start Acquisition: Acquisition started at ") + tq;
    auto* item = new QStandardItemEx(Icon("start"), text, ModeStart);
    // AppendRow keeps the tree's row count; NoteWidth records the row's width at depth 1 for the
    // next column fit.
    AppendRow(m_root, item);
    NoteWidth(item, 1);
    m_root_name = QStringLiteral("Vuvaziv @ ") + tq;
    m_root->setText(m_root_name);
    m_root->OwnRecord().device = ViewSettings::DeviceTexts();
    FillMarkItem(item, text, "Start Acquisition", "Acquisition started at", t);
    AppendLogLine(m_counter, QStringLiteral("Start Acquisition: Acquisition started"), Direction::None);
    item->OwnRecord().SetEventNumber(m_counter);
    ++m_counter;
    FinishPhaseGroup();
    OpenCaptureFiles();
    m_phases.SetCalibrating(false);
    m_phases.SetPhase(QiPhase::PowerPing);
    // 500 rows per minute of window time, e.g. 10 minutes gives 5000; the log pane's block limit
    // takes the same cap and drops its oldest lines beyond it.
    m_row_cap = ViewSettings::WindowTimeMinutes() * 500;
    m_ui.plainTextEdit->setMaximumBlockCount(m_row_cap);
    // The start line reaches the pane now rather than waiting for the first batch.
    RefreshLogText();
    FitMarkRow();
}

void QEventWindow::StopAcquisition(const QString&) {
    const std::string t = CUtil::TimeString(m_clock->Now());
    const QString text = QStringLiteral("Stop Acquisition: Acquisition stoped at ") + QString::fromStdString(t);
    auto* item = new QStandardItemEx(Icon("stop"), text, ModeStop);
    AppendRow(m_root, item);
    NoteWidth(item, 1);
    FillMarkItem(item, text, "Stop Acquisition", "Acquisition stoped at", t);
    AppendLogLine(m_counter, text, Direction::None);
    item->OwnRecord().SetEventNumber(m_counter);
    ++m_counter;
    FinishPhaseGroup();
    RenameRoot();
    RefreshLogText();
    FitMarkRow();
    // Closed last, after the stop line has gone to the event log through AppendLogLine.
    m_files.Close();
}

void QEventWindow::FitMarkRow() {
    // A start or stop row may come with no batch after it (a stop, a review
    // of an empty file): the column takes it in at once. The root is open
    // whenever the tree shows anything, so its rows are measured with it.
    if (TreeVisible() && m_tree_scroll) {
        if (m_root) m_ui.eventView->expand(m_root->index());
        FitColumn();
    } else {
        // Hidden, or not following new rows: the width is measured again when the tree can be
        // fitted.
        m_width_unknown = true;
    }
}

void QEventWindow::OpenCaptureFiles() {
    const QStringList errors =
        m_files.Open(ViewSettings::EventDir(), ViewSettings::LogDir(), FileStamp());
    if (errors.isEmpty()) return;
    const QString message = errors.join(QLatin1Char('\n'));
    for (const QString& e : errors) LogFile::Instance()->Write(e.toStdString());
    // The signal carries all failures joined by newlines; each was also written to the process log
    // just above.
    emit CaptureFileFailed(message);
    // Shown once per start like the program's other warnings (title, the
    // Yes button, modal), but without waiting for it: the capture goes on.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Waring"), message, QMessageBox::Yes, this);
    // Nothing keeps the pointer, so the box deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

void QEventWindow::AppendLogLine(int number, const QString& text, int direction,
                                 std::optional<int64_t> startUs) {
    // Make gives each line two forms: pane, for the log pane and the kept lines, and file, for the
    // capture log.
    const EventLogLine line = EventLogFormat::Make(m_start_time, number, text, uint32_t(direction), startUs);
    m_log_lines.push_back(line.pane);
    while (int(m_log_lines.size()) > m_row_cap && !m_log_lines.empty()) m_log_lines.pop_front();
    m_pending_log << line.pane;
    if (m_pending_log.size() > m_row_cap && m_row_cap > 0)
        m_pending_log.erase(m_pending_log.begin(), m_pending_log.end() - m_row_cap);
    m_files.WriteLogLine(line.file);
}

void QEventWindow::RefreshLogText() {
    // Nothing pending: no append, and the scroll position is left alone.
    if (m_pending_log.isEmpty()) return;
    // One append for the whole backlog rather than one per line.
    m_ui.plainTextEdit->appendPlainText(m_pending_log.join(QLatin1Char('\n')));
    m_pending_log.clear();
    if (m_log_scroll) {
        QScrollBar* bar = m_ui.plainTextEdit->verticalScrollBar();
        // Follows the newest line only while log scrolling is on.
        bar->setValue(bar->maximum());
    }
}

void QEventWindow::slot_textmenu(const QPoint&) {
    QMenu* menu = m_ui.plainTextEdit->createStandardContextMenu();
    // The menu deletes itself when closed; the open-directory action is added after the standard
    // text actions.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_open_dir);
    menu->popup(QCursor::pos());
}

void QEventWindow::slot_openDir(bool) {
    const QString dir = ViewSettings::LogDir();
    // With no log directory there is nothing to open, so the user gets a notice instead.
    if (dir.isEmpty()) {
        QMessageBox::information(this, tr("Information"), tr("Support After Start Capture."),
                                 QMessageBox::Yes);
        return;
    }
    // Handed to the desktop as a file URL: no command line is built from it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}
