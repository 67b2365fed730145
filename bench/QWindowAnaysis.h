#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class CMsgData;
class QModelIndex;
class QSqlDatabase;
class QStandardItemModel;
class QTimer;
class QwtChart;
class Ui_QWindowAnaysis;

// Lists decoded packet records in a table (header, message, checksum, text),
// filtered by packet type with one box per type grouped by Qi phase, and
// exports the table into a spreadsheet file through ODBC. Records are handed
// in from any thread and reach the table in batches on a 2-second timer;
// a record whose type is unchecked when its batch comes is dropped for good.
// Everything but AddPackets runs on the GUI thread.
class QWindowAnaysis : public QDialog {
    Q_OBJECT
public:
    using Record = std::shared_ptr<CMsgData>;

    // The ODBC spreadsheet driver's connection string; %1 is the file path.
    static const char* const kDefaultConnectionTemplate;

    explicit QWindowAnaysis(QWidget* parent = nullptr);
    ~QWindowAnaysis() override;

    // Any thread; never waits. Moves every record of `records` to the
    // pending queue, or, when the queue is busy, takes none and leaves the
    // list for the caller to offer again.
    void AddPackets(std::list<Record>& records);
    // Empties the table, the kept records, the pending queue and the chart;
    // a batch or rebuild under way stops adding rows.
    void Clear();
    // Writes the table into the sheet "Sheet1" of the file at `path` through
    // the ODBC driver the connection template names. False, with nothing
    // written, when the path holds a character that would change the
    // connection string (" ; { } or a control character) or one beyond ASCII
    // (the driver manager would hand the driver another name); false too when
    // the driver is missing, the file does not open, or creating the sheet or
    // any row fails.
    bool ExportToExcel(const QString& path);
    void SetConnectionTemplate(const QString& connectionTemplate) { m_connection_template = connectionTemplate; }
    const QString& ConnectionTemplate() const { return m_connection_template; }

    // Whether the type box of this header byte is checked; headers without a
    // box of their own belong to "Proprietary".
    bool IsTypeSelected(unsigned header) const;
    // Appends one table row and lets pending events run.
    void AddRow(Record record);
    // "Select All" is checked exactly when all ten type boxes are.
    void UpdateSelectAll();

    // The four cell texts of a record: header, message bytes, checksum, text.
    // At most 50 bytes are read; 0 bytes give three empty cells, 1 byte the
    // header only.
    static QStringList RowTexts(const CMsgData& record);

    int RowCount() const { return m_row_count; }
    // Records the timer accepted, the source of every rebuild.
    size_t StoredCount() const { return m_store.size(); }
    // The record of the row last clicked; empty before any.
    const Record& ClickedRecord() const { return m_clicked; }
    Ui_QWindowAnaysis* Form() const { return ui; }
    QStandardItemModel* Model() const { return m_model; }
    QTimer* Timer() const { return m_timer; }
    QwtChart* Chart() const { return m_chart; }

public slots:
    void onTableClicked(const QModelIndex& index);
    // A type box was clicked: rebuild the table under the new filter (after
    // a batch or rebuild under way, once).
    void checkboxChange();
    // Moves the pending queue into the table.
    void on_timer();
    void on_m_checkBox_SelectAll_clicked(bool checked);
    // No box of the form is connected to it.
    void on_m_checkBox_UnSelectAll_clicked(bool checked);

protected:
    // Guards m_pending only, and only while it is moved: never held while
    // rows are added or events run.
    std::mutex m_queue_mutex;

private:
    void Rebuild();
    bool WriteSheet(QSqlDatabase& db) const;
    void SetTypeBoxes(bool checked);

    Ui_QWindowAnaysis* ui;
    QStandardItemModel* m_model;
    QTimer* m_timer;
    QwtChart* m_chart;
    int m_row_count = 0;
    std::list<Record> m_pending;
    std::vector<Record> m_store;
    std::vector<Record> m_rows;
    Record m_clicked;
    // A batch or rebuild is adding rows (with events running in between).
    bool m_busy = false;
    // A type box was clicked while busy: rebuild once it ends.
    bool m_rebuild_requested = false;
    // Counts Clear calls, so a batch or rebuild notices one.
    uint64_t m_generation = 0;
    QString m_connection_template;
};
