/*
 * Records queued by AddPackets from any thread wait in m_pending until the timer swaps them out.
 * The timer keeps those whose type box is checked in m_store and appends each as a table row,
 * while Rebuild redraws the table from m_store when the filter changes. Both paths add rows one at
 * a time with events running in between. So m_busy, set through BusyScope, defers a filter change
 * to a single later rebuild, and m_generation lets either loop stop when Clear runs inside those
 * events. m_rows follows the table row for row, so a click maps back to its record.
 */
#include "QWindowAnaysis.h"

#include "CMsgData.h"
#include "CUtil.h"
#include "QwtChart.h"
#include "Ui_QWindowAnaysis.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kTickMs = 2000;

// The header byte each type box stands for; every other header is
// "Proprietary".
struct TypeBox {
    unsigned header;
    // A pointer to the form's member, read as ui->*box, so this one table drives connecting,
    // filtering and setting the boxes.
    QCheckBox* Ui_QWindowAnaysis::*box;
};
// Nine entries; with the Proprietary box that makes the ten boxes UpdateSelectAll checks.
const TypeBox kTypeBoxes[] = {
    {0x01, &Ui_QWindowAnaysis::m_checkBox_SignalStrength},
    {0x02, &Ui_QWindowAnaysis::m_checkBox_EndPowerTransfer},
    {0x71, &Ui_QWindowAnaysis::m_checkBox_Identification},
    {0x81, &Ui_QWindowAnaysis::m_checkBox_ExtendedIdentification},
    {0x51, &Ui_QWindowAnaysis::m_checkBox_Configuration},
    {0x06, &Ui_QWindowAnaysis::m_checkBox_PowerControlHoldOff},
    {0x04, &Ui_QWindowAnaysis::m_checkBox_ReceivedPower},
    {0x03, &Ui_QWindowAnaysis::m_checkBox_ControlError},
    {0x05, &Ui_QWindowAnaysis::m_checkBox_ChargeStatus},
};

// Marks the window busy for one batch or rebuild.
class BusyScope {
public:
    // Sets the flag on entry and clears it on any exit from the scope, including a break. It does
    // not restore an earlier value.
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }

private:
    bool& m_busy;
};

}  // namespace

QWindowAnaysis::QWindowAnaysis(QWidget* parent)
    : QDialog(parent), ui(new Ui_QWindowAnaysis), m_connection_template(QLatin1String(kDefaultConnectionTemplate)) {
    ui->setupUi(this);
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("Header"), tr("Msg"), tr("Checksum"), tr("Comment")});
    ui->tableView->setModel(m_model);
    ui->tableView->verticalHeader()->hide();
    // At the form's size the table gets a narrow strip beside the filter
    // panel: the columns share its width, so every one stays in view (texts
    // that don't fit are cut short) and they widen with the window.
    QHeaderView* columns = ui->tableView->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Stretch);
    // Two average characters is as narrow as a stretched column may shrink.
    columns->setMinimumSectionSize(columns->fontMetrics().averageCharWidth() * 2);
    columns->setTextElideMode(Qt::ElideRight);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(ui->tableView, &QTableView::clicked, this, &QWindowAnaysis::onTableClicked);
    for (const TypeBox& t : kTypeBoxes)
        connect(ui->*t.box, &QCheckBox::clicked, this, &QWindowAnaysis::checkboxChange);
    connect(ui->m_checkBox_Proprietary, &QCheckBox::clicked, this, &QWindowAnaysis::checkboxChange);
    connect(ui->m_checkBox_SelectAll, &QCheckBox::clicked, this, &QWindowAnaysis::on_m_checkBox_SelectAll_clicked);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &QWindowAnaysis::on_timer);
    // Started here, so batches reach the table as soon as the window exists.
    m_timer->start(kTickMs);

    // Made without a parent; the group box's layout reparents it, so it goes with the dialog.
    m_chart = new QwtChart(ChartKind::Wave, 200, nullptr);
    auto* waveLayout = new QHBoxLayout();
    waveLayout->addWidget(m_chart);
    ui->groupBox_wave->setLayout(waveLayout);
    ui->groupBox_wave->setMaximumHeight(250);
}

QWindowAnaysis::~QWindowAnaysis() { delete ui; }

void QWindowAnaysis::AddPackets(std::list<Record>& records) {
    // try_to_lock keeps the caller's thread from ever waiting. On contention the records stay in
    // `records`.
    std::unique_lock<std::mutex> lock(m_queue_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    // splice moves the list nodes without copying them and leaves `records` empty.
    m_pending.splice(m_pending.end(), records);
}

void QWindowAnaysis::Clear() {
    {
        std::lock_guard<std::mutex> lock(m_queue_mutex);
        m_pending.clear();
    }
    // A batch or rebuild paused in processEvents sees the changed count and stops adding rows from
    // the cleared store.
    ++m_generation;
    m_row_count = 0;
    m_model->removeRows(0, m_model->rowCount());
    m_rows.clear();
    m_store.clear();
    m_chart->Clear();
}

bool QWindowAnaysis::IsTypeSelected(unsigned header) const {
    for (const TypeBox& t : kTypeBoxes)
        if (t.header == header) return (ui->*t.box)->isChecked();
    return ui->m_checkBox_Proprietary->isChecked();
}

QStringList QWindowAnaysis::RowTexts(const CMsgData& record) {
    // The length is capped, so a length field beyond the buffer is never followed. For length 5:
    // header is bytes[0], the message is bytes[1..3] and the checksum is bytes[4].
    const int count = std::min<int>(record.m_data_length, CMsgData::kMaxDataBytes);
    const uint8_t* bytes = record.m_data;
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    return {count >= 1 ? text(CUtil::HexString(bytes, 1)) : QString(),
            text(CUtil::HexString(bytes + 1, count - 2)),  // empty below 3 bytes
            count >= 2 ? text(CUtil::ByteToHex(bytes[count - 1])) : QString(),
            QString::fromUtf8(record.m_text.data(), static_cast<int>(record.m_text.size()))};
}

void QWindowAnaysis::AddRow(Record record) {
    if (!record) return;
    m_rows.push_back(record);
    const QStringList texts = RowTexts(*record);
    // Writes at m_row_count, one past the last row, which grows the model by one row.
    for (int c = 0; c < texts.size(); ++c) m_model->setItem(m_row_count, c, new QStandardItem(texts[c]));
    ++m_row_count;
    // Lets the table repaint while a long batch is added.
    QCoreApplication::processEvents();
}

void QWindowAnaysis::on_timer() {
    // A tick that comes while rows are being added waits for the next one.
    if (m_busy) return;
    std::list<Record> batch;
    {
        std::unique_lock<std::mutex> lock(m_queue_mutex, std::try_to_lock);
        if (!lock.owns_lock()) return;
        batch.swap(m_pending);
    }
    {
        BusyScope busy(m_busy);
        const uint64_t generation = m_generation;
        for (Record& record : batch) {
            if (m_generation != generation) break;  // cleared meanwhile
            // A record's first data byte is its type. Rejected records are not stored, so checking
            // their box later cannot bring them back.
            if (!record || !IsTypeSelected(record->m_data[0])) continue;
            m_store.push_back(record);
            AddRow(record);
        }
    }
    // A box clicked during the batch only set the flag. The rebuild runs here, once m_busy is
    // false again.
    if (m_rebuild_requested) Rebuild();
}

void QWindowAnaysis::checkboxChange() {
    UpdateSelectAll();
    // Rebuilding now would nest inside the running loop's processEvents. The flag makes Rebuild's
    // loop, or the next on_timer, start over instead.
    if (m_busy) {
        m_rebuild_requested = true;
        return;
    }
    Rebuild();
}

void QWindowAnaysis::Rebuild() {
    BusyScope busy(m_busy);
    // Starts again from an empty table whenever a click during the loop sets the flag. The loop
    // condition below stops the pass at once.
    do {
        m_rebuild_requested = false;
        m_row_count = 0;
        m_rows.clear();
        m_model->removeRows(0, m_model->rowCount());
        UpdateSelectAll();
        const uint64_t generation = m_generation;
        // By index: a Clear while events run empties the store under us.
        for (size_t i = 0; i < m_store.size() && m_generation == generation && !m_rebuild_requested; ++i) {
            const Record record = m_store[i];
            // No null check is needed here: on_timer stores only non-null records.
            if (IsTypeSelected(record->m_data[0])) AddRow(record);
        }
    } while (m_rebuild_requested);
}

void QWindowAnaysis::UpdateSelectAll() {
    // Starts from Proprietary and ANDs in each of the nine boxes.
    bool all = ui->m_checkBox_Proprietary->isChecked();
    for (const TypeBox& t : kTypeBoxes) all = all && (ui->*t.box)->isChecked();
    ui->m_checkBox_SelectAll->setChecked(all);
}

void QWindowAnaysis::SetTypeBoxes(bool checked) {
    for (const TypeBox& t : kTypeBoxes) (ui->*t.box)->setChecked(checked);
    ui->m_checkBox_Proprietary->setChecked(checked);
    ui->m_checkBox_SelectAll->setChecked(checked);
}

void QWindowAnaysis::on_m_checkBox_SelectAll_clicked(bool checked) {
    // Checking boxes this way emits no click: the table is not rebuilt.
    if (checked) SetTypeBoxes(true);
}

void QWindowAnaysis::on_m_checkBox_UnSelectAll_clicked(bool checked) {
    // Unchecks every box, including Select All, without a rebuild.
    if (checked) SetTypeBoxes(false);
}

void QWindowAnaysis::onTableClicked(const QModelIndex& index) {
    // Nothing is drawn yet; the record is kept for whoever wants to show it.
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= m_rows.size()) return;
    // The row index maps to the record because AddRow appends to m_rows and the model together,
    // and both are cleared together.
    m_clicked = m_rows[static_cast<size_t>(index.row())];
}
