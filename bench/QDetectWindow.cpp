#include "QDetectWindow.h"

#include "DesktopShellServices.h"
#include "QwtChart.h"
#include "RegularFile.h"
#include "Ui_QDetectWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <limits>

#include <unistd.h>

namespace {

constexpr int kColumns = 5;
constexpr int kStateColumn = 4;
// A test-point file is a few hundred bytes per point; anything bigger is not one.
constexpr long kMaxFileBytes = 1024 * 1024;

const char* const kTitle = "Waring";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A folder, a pipe or a device is no test-point file: a regular file only,
// opened without waiting for a pipe's other end. nullptr for anything else.
std::FILE* ReadStream(const QString& path) {
    return RegularFile(QFile::encodeName(path).toStdString()).TakeStream();
}

// As fopen "wb", but a pipe is refused instead of waited on for a reader.
// Other files (a device such as /dev/full included) are written as chosen.
std::FILE* WriteStream(const QString& path) {
    const int fd = OpenForWriting(QFile::encodeName(path).toStdString());
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

// The number form of a cell filled from a file: up to 6 significant digits,
// so 0.1 stored as float shows as 0.1.
QString CellText(float value) { return QString::number(static_cast<double>(value)); }

// Values beyond float's range are kept as infinities instead of an
// undefined narrowing; they never pass a judgement.
float ToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

QDetectWindow::QDetectWindow(QWidget* parent, std::shared_ptr<ShellServices> services)
    : QDialog(parent), ui(new Ui_QDetectWindow), m_services(std::move(services)) {
    if (!m_services) m_services = std::make_shared<DesktopShellServices>();
    ui->setupUi(this);

    m_model = new QStandardItemModel(this);
    ui->tableView->setModel(m_model);
    const char* headers[kColumns] = {"Voltage", "Current", "Duty/Freq", "MaxError", "State"};
    for (int c = 0; c < kColumns; ++c) {
        m_header_items[c] = new QStandardItem(tr(headers[c]));
        m_model->setHorizontalHeaderItem(c, m_header_items[c]);
    }
    ui->tableView->verticalHeader()->hide();
    // At the form's size the table gets a narrow strip beside the tabs: the
    // columns share its width, so every one stays in view (texts that don't
    // fit are cut short) and they widen with the window.
    QHeaderView* columns = ui->tableView->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Stretch);
    columns->setMinimumSectionSize(columns->fontMetrics().averageCharWidth() * 2);
    columns->setTextElideMode(Qt::ElideRight);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tab->setAutoFillBackground(true);
    ui->tab_2->setAutoFillBackground(true);

    // Created for the layout only: nothing feeds it.
    m_chart = new QwtChart(ChartKind::AskSamples, 500, nullptr);
    ui->verticalLayout_6->addWidget(m_chart);

    connect(ui->btnAddDuty_2, &QPushButton::clicked, this, &QDetectWindow::on_btnAddDuty_clicked);
    connect(ui->btnAddFreq, &QPushButton::clicked, this, &QDetectWindow::on_btnAddFreq_clicked);
    connect(ui->btnDelete, &QPushButton::clicked, this, &QDetectWindow::on_btnDelete_clicked);
    connect(ui->btnStart, &QPushButton::clicked, this, &QDetectWindow::on_btnStart_clicked);
}

QDetectWindow::~QDetectWindow() {
    OpenLog(false);
    delete ui;
}

void QDetectWindow::Refuse(const char* text) {
    m_services->ShowMessage(nullptr, ShellServices::Box::Information, QString::fromLatin1(kTitle),
                            QString::fromLatin1(text));
}

void QDetectWindow::Warn(const char* text) {
    m_services->ShowMessage(this, ShellServices::Box::Warning, QString::fromLatin1(kTitle), QString::fromLatin1(text));
}

void QDetectWindow::on_btnAddDuty_clicked() { AddPoint(Kind::Duty); }

void QDetectWindow::on_btnAddFreq_clicked() { AddPoint(Kind::Freq); }

void QDetectWindow::AddPoint(Kind kind) {
    // Both buttons read the "Frequency" tab's fields. The comparisons are
    // written so that a NaN typed into a field is refused, not let through.
    const float voltage = ui->m_line_volate->text().toFloat();
    const float current = ui->m_line_current->text().toFloat();
    const float tolerance = ui->m_line_maxError->text().toFloat();
    if (kind == Kind::Duty && m_mode == 1) return Refuse("Current is Freq Test.");
    if (kind == Kind::Freq && m_mode == 0) return Refuse("Current is Duty Test.");
    if (!(voltage >= 0)) return Refuse("Error Voltage");
    if (!(current >= 0)) return Refuse("Error Current");
    QLineEdit* valueField = kind == Kind::Duty ? ui->m_line_duty : ui->m_lineEdit_freq;
    const float value = valueField->text().toFloat();
    if (kind == Kind::Duty && !(value > 0 && value < 100)) return Refuse("Error Duty(Valid is 0~100)");
    if (kind == Kind::Freq && !(value >= 110 && value <= 205)) return Refuse("Error Freq(Valid is 110~205KHZ)");
    if (!(tolerance > 0 && tolerance < 100)) return Refuse("Error Tolerance(Valid is 0~100)");

    if (m_mode == -1) {
        m_mode = static_cast<int>(kind);
        SetHeaderMode(m_mode);
    }
    AppendRow(ui->m_line_volate->text(), ui->m_line_current->text(), valueField->text(),
              ui->m_line_maxError->text());
    // Once duty points were added, the frequency button stays off for good.
    if (kind == Kind::Duty) ui->btnAddFreq->setEnabled(false);
}

void QDetectWindow::AppendRow(const QString& voltage, const QString& current, const QString& value,
                              const QString& tolerance) {
    const QString texts[kColumns] = {voltage, current, value, tolerance, tr("Wait")};
    for (int c = 0; c < kColumns; ++c) m_model->setItem(m_count, c, new QStandardItem(texts[c]));
    ++m_count;
    QCoreApplication::processEvents();
}

void QDetectWindow::on_btnDelete_clicked() {
    const QModelIndex current = ui->tableView->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    if (row < 0 || row >= m_count) return Refuse("Please select a row in table.");
    m_model->removeRow(row);
    if (--m_count == 0) m_mode = -1;  // the header keeps its text until the next add
}

void QDetectWindow::on_btnStart_clicked() {
    if (m_running) {
        ui->btnDelete->setEnabled(true);
        ui->btnStart->setText(tr("Start"));
        m_running = false;
        return;
    }
    if (m_count <= 0) return Refuse("Please add test points first.");
    m_running = true;
    ui->tableView->setFocus();
    ui->tableView->setCurrentIndex(m_model->index(0, 0));
    SetRowState(0, 1);
    for (int row = 1; row < m_count; ++row) SetRowState(row, 0);
    ui->btnDelete->setEnabled(false);
    ui->btnStart->setText(tr("Stop"));
}

void QDetectWindow::SetHeaderMode(int mode) {
    if (mode == 0) m_header_items[2]->setText(tr("Duty"));
    else if (mode == 1) m_header_items[2]->setText(tr("Freq"));
}

void QDetectWindow::SetRowState(int row, int state) {
    static const char* const kStates[] = {"Wait", "Testing", "OK"};
    if (row < 0 || row >= m_count || state < 0 || state > 2) return;
    m_model->setItem(row, kStateColumn, new QStandardItem(tr(kStates[state])));
}

double QDetectWindow::CellValue(int row, int column) const {
    const QStandardItem* item = m_model->item(row, column);
    return item ? item->text().toDouble() : 0.0;  // not a number reads as 0
}

double QDetectWindow::MeasurementError(double expected, double measured) {
    // Divided by |E| so a negative value from a hand-edited file cannot turn
    // every error negative and pass every measurement.
    return std::fabs(expected * 1000.0 - measured) / std::fabs(expected);
}

bool QDetectWindow::Passes(double error, double tolerance) { return std::isfinite(error) && error < tolerance; }

void QDetectWindow::OnMeasurement(float duty, float freq) {
    ui->m_line_current_duty->setText(QString::asprintf("%f", static_cast<double>(duty)));
    ui->m_line_current_freq->setText(QString::asprintf("%f", static_cast<double>(freq)));
    const QModelIndex current = ui->tableView->currentIndex();
    if (!current.isValid() || current.row() >= m_count) return;
    const int row = current.row();
    const double v = CellValue(row, 0), c = CellValue(row, 1), e = CellValue(row, 2), t = CellValue(row, 3);
    const double error = MeasurementError(e, static_cast<double>(freq));
    if (!Passes(error, t)) return;

    SetRowState(row, 2);
    CTestPoint passed;
    passed.volate = ToFloat(v);
    passed.current = ToFloat(c);
    passed.duty = ToFloat(e);
    passed.freq = ToFloat(e);
    passed.mode = m_mode;
    passed.diff = ToFloat(error);
    LogResult(passed);
    const int next = (row + 1) % m_count;
    ui->tableView->setCurrentIndex(m_model->index(next, 0));
    SetRowState(next, 1);
}

TestPointList QDetectWindow::TablePoints() const {
    TestPointList points;
    for (int row = 0; row < m_count; ++row) {
        CTestPoint p;
        p.volate = ToFloat(CellValue(row, 0));
        p.current = ToFloat(CellValue(row, 1));
        (m_mode == 0 ? p.duty : p.freq) = ToFloat(CellValue(row, 2));
        p.mode = m_mode;
        points.push_back(p);
    }
    return points;
}

void QDetectWindow::SaveTestPoints() {
    if (m_count <= 0) {
        m_services->ShowMessage(this, ShellServices::Box::Information, QStringLiteral("information"),
                                QStringLiteral("table empty,can't save."));
        return;
    }
    const QString path =
        m_services->ChooseSaveFile(this, tr("Save Sniffer File"), QString(), tr("Sniffer Files (*.kbin)"));
    if (path.isEmpty()) return;
    std::FILE* file = WriteStream(path);
    if (!file) return Warn("Can't open file.");
    const QByteArray text = TestPointsToJson(TablePoints(), m_mode);
    bool ok = std::fwrite(text.constData(), 1, text.size(), file) == static_cast<size_t>(text.size());
    // A full disk often shows only when the buffer is flushed at close.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) Warn("Can't write file.");
}

void QDetectWindow::OpenTestPoints() {
    if (m_count > 0) {
        m_services->ShowMessage(this, ShellServices::Box::Information, QStringLiteral("information"),
                                QStringLiteral("please empty table, and try again."));
        return;
    }
    const QString path =
        m_services->ChooseOpenFile(this, tr("Open Sniffer File"), QString(), tr("Sniffer Files (*.kbin)"));
    if (path.isEmpty()) return;
    // A folder, a pipe or a device is no test-point file.
    FilePtr file(ReadStream(path));
    if (!file) return Warn("Can't open file.");
    const char* formatError = "file is empty or format error.";
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return Warn(formatError);
    const long size = std::ftell(file.get());
    if (size < 0) return Warn(formatError);
    if (size > kMaxFileBytes) return Warn("file is too big.");
    std::rewind(file.get());
    QByteArray text(static_cast<int>(size), '\0');
    if (std::fread(text.data(), 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size))
        return Warn(formatError);
    file.reset();

    const TestPointList points = ParseTestPoints(text);
    // One table holds one kind: every point must share mode 0 or mode 1.
    bool oneKind = !points.empty() && (points.front().mode == 0 || points.front().mode == 1);
    for (const CTestPoint& p : points) oneKind = oneKind && p.mode == points.front().mode;
    if (!oneKind) return Warn(formatError);

    m_mode = points.front().mode;
    SetHeaderMode(m_mode);
    for (const CTestPoint& p : points) {
        AppendRow(CellText(p.volate), CellText(p.current), CellText(p.mode == 0 ? p.duty : p.freq),
                  ui->m_line_maxError->text());
    }
}
