#pragma once

#include "CaptureFiles.h"
#include "EventWindowForm.h"
#include "MsgInfo.h"
#include "QiPhaseTracker.h"
#include "StandardItemMode.h"

#include "EmbeddedDialog.h"
#include <QHash>
#include <QIcon>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTime>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QStandardItem;
class QStandardItemEx;
class QStandardItemModel;
class ViewClock;

// The event pane: numbers each tick's events, shows them grouped by Qi phase
// in the "Sniffer Events" tree and as lines in the "Log Window", and writes
// them to the acquisition's event file and event log. Everything it is handed
// is recorded whether or not the pane is visible; visibility only decides
// whether the tree is expanded and scrolled. GUI thread only.
class QEventWindow : public EmbeddedDialog {
    Q_OBJECT
public:
    using Batch = std::vector<std::shared_ptr<MsgInfo>>;

    // Leaves of a run group beyond this are dropped oldest first; the group's
    // title and counts still take every member.
    static constexpr int kRunLeafCap = 50;

    explicit QEventWindow(QWidget* parent = nullptr, std::shared_ptr<ViewClock> clock = nullptr);
    ~QEventWindow() override;

    // Writes, numbers, logs and places each record, in order (numbers are
    // set on the shared records themselves).
    void ProcessEvents(const Batch& events);
    // Empties the tree and the log pane; counter, files and row cap stay.
    void Clear();
    // A review (a saved file replayed) shows every record it is handed, as
    // the batch step always has; a live capture trims all at once and keeps
    // the whole tree within the row cap, so memory stays flat over hours.
    void SetReview(bool review) { m_review = review; }
    bool IsReview() const { return m_review; }
    // Rows under the root, at any depth.
    int TreeRows() const { return m_tree_rows; }
    // Bold tab text while the window, its tabs, the tree or the log has the focus.
    bool UpdateTabFont();

    // Numbering restarts at 1 with the start item; opens new capture files.
    void StartAcquisition(const QString& unused = QString());
    // Adds the stop item and closes both files.
    void StopAcquisition(const QString& unused = QString());
    void OpenCaptureFiles();
    // startUs: what the line's time shows (MsgInfo::StartUs); none: no time.
    void AppendLogLine(int number, const QString& text, int direction,
                       std::optional<int64_t> startUs = std::nullopt);
    // Brings the log pane up to date with the lines added since the last call.
    void RefreshLogText();

    QStandardItemModel* Model() const { return m_model; }
    QStandardItemEx* RootItem() const { return m_root; }
    int NextEventNumber() const { return m_counter; }
    int RowCap() const { return m_row_cap; }
    const std::deque<QString>& LogLines() const { return m_log_lines; }
    const CaptureFiles& Files() const { return m_files; }
    // The first failed write of each capture file (already in the process
    // log), each handed out once, for the caller to tell the user.
    std::vector<std::string> TakeFileFailures() { return m_files.TakeWriteFailures(); }
    const EventWindowForm& Form() const { return m_ui; }
    QAction* OpenDirAction() const { return m_open_dir; }

signals:
    void EventWindowSelect_Signal(const MsgInfo& record, StandardItemMode mode);
    // A capture file could not be opened (also logged and shown once).
    void CaptureFileFailed(const QString& message);

public slots:
    void logScroll();
    void eventScroll();
    void eventExpand();
    void eventClidked(const QModelIndex& index);
    void slot_textmenu(const QPoint& point);
    void slot_openDir(bool checked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CatchUpTree();
    void AddRecord(const std::shared_ptr<MsgInfo>& record);
    QStandardItemEx* OpenPhaseGroup(const MsgInfo& record);
    void FinishPhaseGroup();
    void AttachEvent(const std::shared_ptr<MsgInfo>& record);
    void RenameRunGroup();
    void RenamePhaseGroup();
    void RenameRoot();
    void AddErrorItem(const MsgInfo& record);
    void TrimPhaseGroup();
    void TrimTree();
    // Every row of the tree goes in and out through these two, which keep
    // the row count.
    void AppendRow(QStandardItem* parent, QStandardItem* item);
    void RemoveRows(QStandardItem* parent, int first, int count);
    static int Descendants(const QStandardItem* item);
    void NewRoot();
    void FillMarkItem(QStandardItemEx* item, const QString& itemText, const char* typeString,
                      const char* summary, const std::string& time);
    bool TreeVisible() const;
    void RememberExpand(QStandardItemEx* group);
    void ExpandNew();
    int ItemWidth(const QStandardItem* item, int depth) const;
    void NoteWidth(const QStandardItem* item, int depth);
    int WidestOpenRow(const QStandardItem* item, int depth) const;
    void FitColumn();
    void FitMarkRow();
    QIcon Icon(const char* name) const;
    QString FileStamp() const;

    std::shared_ptr<ViewClock> m_clock;
    bool m_log_scroll = true;
    bool m_tree_scroll = true;
    bool m_expand_all = true;
    EventWindowForm m_ui;
    QStandardItemModel* m_model = nullptr;
    QTime m_start_time;
    QString m_root_name;
    QStandardItemEx* m_root = nullptr;
    QStandardItemEx* m_phase_group = nullptr;
    QStandardItemEx* m_run_group = nullptr;
    QHash<QString, QIcon> m_icons;
    std::deque<QString> m_log_lines;
    QStringList m_pending_log;   // lines not yet in the log pane
    bool m_log_reset = false;    // the log pane must be rebuilt, not appended to
    QiPhaseTracker m_phases;
    CaptureFiles m_files;
    int m_counter = 1;
    int m_row_cap = 0;
    int m_tree_rows = 0;
    bool m_review = false;
    QAction* m_open_dir = nullptr;
    // Groups made since the tree was last expanded.
    std::vector<QPersistentModelIndex> m_to_expand;
    bool m_expand_everything = false;
    // Width of the tree's column as last fitted, and the widest row of the
    // batch so far; unknown after batches that came while the tree was hidden.
    int m_column_width = 0;
    int m_batch_width = 0;
    bool m_width_unknown = true;
};
