/*
 * Builds the EventInfo tab by hand: one page with three boxes that each pair a value field with a
 * progress bar and range labels, plus a packets box holding a single field. The constructor runs
 * SetupForm first and only then sets the bar ranges, from fixed limits and from the frequency
 * settings. Each setter writes its field's text and, where there is one, its bar, and stores
 * nothing else. UpdateTabFont scans m_focus_widgets, which holds the widgets it collects, to show
 * focus by bolding the tab bar's font.
 */
#include "QEventInfo.h"

#include "ViewFormat.h"
#include "ViewSettings.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("QEventInfo", text);
}

// Integer division drops the remainder: 85000 Hz and 85999 Hz both give "85KHZ".
QString KhzLabel(int hz) {
    return QString::number(hz / 1000) + QStringLiteral("KHZ");
}

}  // namespace

QEventInfo::QEventInfo(QWidget* parent) : EmbeddedDialog(parent) {
    SetupForm();
    // The error bar spans -100..100 to match its "-100%" and "100%" labels; the power bar spans
    // 0..200 with the format "%v%", so a value of 150 reads "150%".
    m_error_bar->setRange(-100, 100);
    m_error_bar->setValue(0);
    const FrequencyRange r = ViewSettings::Frequency();
    m_freq_bar->setRange(r.min_hz, r.max_hz);
    m_freq_bar->setValue(0);
    m_power_bar->setRange(0, 200);
    m_power_bar->setFormat(QStringLiteral("%v%"));
    m_power_bar->setValue(0);
    m_tabs->widget(0)->setAutoFillBackground(true);
    m_tabs->setAutoFillBackground(true);
    setAutoFillBackground(true);
    // Replaces the fixed "85KHZ"/"600KHZ" texts written by SetupForm with labels derived from the
    // settings' range.
    ApplyFrequencyLabels(r.min_hz, r.max_hz);
}

QEventInfo::~QEventInfo() = default;

void QEventInfo::SetupForm() {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("QEventInfo"));
    resize(640, 360);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(false);
    setWindowTitle(Tr("Dialog"));

    auto* top = new QGridLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setAutoFillBackground(true);
    m_scroll->setWidgetResizable(true);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setFocusPolicy(Qt::ClickFocus);
    auto* contentsGrid = new QGridLayout(contents);
    m_tabs = new QTabWidget(contents);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setAutoFillBackground(true);
    m_tabs->setTabShape(QTabWidget::Triangular);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setTabsClosable(false);
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("tabWidgetPage1"));
    page->setFocusPolicy(Qt::TabFocus);
    auto* pageGrid = new QGridLayout(page);

    // One box: value field over its caption on the left, the bar over its
    // two range labels on the right, in the ratio 1 to 2.
    auto makeBarBox = [&](const char* boxName, const char* title, const char* fieldName,
                          const char* captionName, const char* barName, const char* leftName,
                          const char* leftText, const char* rightName, const char* rightText,
                          QLineEdit*& field, QProgressBar*& bar, QLabel*& left, QLabel*& right) {
        // The field, bar and both range labels come back through the reference arguments, so each
        // call sets whichever members the caller passes in.
        auto* box = new QGroupBox(page);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setTitle(Tr(title));
        box->setFocusPolicy(Qt::ClickFocus);
        box->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(box);
        auto* leftCol = new QVBoxLayout();
        field = new QLineEdit(box);
        field->setObjectName(QString::fromLatin1(fieldName));
        // Room for the longest value it shows ("400000 HZ", "-100.0%").
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000000 HZ")) + 16);
        field->setAutoFillBackground(true);
        auto* caption = new QLabel(box);
        caption->setObjectName(QString::fromLatin1(captionName));
        caption->setFocusPolicy(Qt::ClickFocus);
        caption->setAutoFillBackground(true);
        caption->setText(QString());
        leftCol->addWidget(field);
        leftCol->addWidget(caption);
        auto* rightCol = new QVBoxLayout();
        bar = new QProgressBar(box);
        bar->setObjectName(QString::fromLatin1(barName));
        bar->setFocusPolicy(Qt::ClickFocus);
        bar->setAutoFillBackground(true);
        auto* labels = new QHBoxLayout();
        left = new QLabel(box);
        left->setObjectName(QString::fromLatin1(leftName));
        left->setText(Tr(leftText));
        right = new QLabel(box);
        right->setObjectName(QString::fromLatin1(rightName));
        right->setText(Tr(rightText));
        right->setLayoutDirection(Qt::RightToLeft);
        for (QLabel* l : {left, right}) {
            l->setFocusPolicy(Qt::ClickFocus);
            l->setAutoFillBackground(true);
        }
        labels->addWidget(left);
        labels->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        labels->addWidget(right);
        rightCol->addWidget(bar);
        rightCol->addLayout(labels);
        row->addLayout(leftCol, 1);
        row->addLayout(rightCol, 2);
        // Every widget of the box is collected so that focus on any of them bolds the tab.
        m_focus_widgets << box << field << caption << bar << left << right;
        return box;
    };

    // The error and power boxes' range labels are kept by no member: both calls write into these
    // two locals. The labels live on only as children of their boxes, with the fixed texts given
    // here.
    QLabel* unusedLeft = nullptr;
    QLabel* unusedRight = nullptr;
    QGroupBox* freq = makeBarBox("groupBox_freq", "Operating Frequency", "lineEdit_freq", "label",
                                 "progressBar_freq", "label_freq_left", "85KHZ", "label_freq_right",
                                 "600KHZ", m_freq, m_freq_bar, m_freq_left, m_freq_right);
    auto* packets = new QGroupBox(page);
    packets->setObjectName(QStringLiteral("groupBox_Packets"));
    packets->setTitle(Tr("Packets Report(Error/Total)"));
    auto* packetsLayout = new QHBoxLayout(packets);
    m_packets = new QLineEdit(packets);
    m_packets->setObjectName(QStringLiteral("lineEdit_ErrorTotal"));
    packetsLayout->addWidget(m_packets);
    m_focus_widgets << m_packets;
    QGroupBox* error = makeBarBox("groupBox_Error", "Control Error", "lineEdit_error", "label_3",
                                  "progressBar_error", "label_error_left", "-100%",
                                  "label_error_right", "100%", m_error, m_error_bar, unusedLeft,
                                  unusedRight);
    QGroupBox* power = makeBarBox("groupBox_power", "PowerReceived", "lineEdit_power", "label_4",
                                  "progressBar_power", "label_power", "0%", "label_power_2", "200%",
                                  m_power, m_power_bar, unusedLeft, unusedRight);
    pageGrid->addWidget(freq, 0, 0);
    pageGrid->addWidget(packets, 1, 0);
    pageGrid->addWidget(error, 2, 0);
    pageGrid->addWidget(power, 3, 0);
    m_tabs->addTab(page, QIcon(QStringLiteral(":/icons/icons/real_time_information_windows_24x24.ico")),
                   Tr("EventInfo"));
    m_tabs->setCurrentIndex(0);
    contentsGrid->addWidget(m_tabs, 0, 0);
    m_scroll->setWidget(contents);
    top->addWidget(m_scroll, 0, 0);
    // Tall enough for its four boxes: the scroll bar is for a narrow pane,
    // never for the last box.
    m_scroll->setMinimumHeight(contents->sizeHint().height() + 2 * m_scroll->frameWidth() +
                               m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The panel itself is included, so focus on it also counts.
    m_focus_widgets << this;
}

void QEventInfo::ApplyFrequencyLabels(int minHz, int maxHz) {
    m_freq_left->setText(KhzLabel(minHz));
    m_freq_right->setText(KhzLabel(maxHz));
}

// The Hz value comes from ViewFormat::TruncToInt, so 127.5 kHz shows as "127500 HZ"; the same Hz
// value goes to the bar, whose range is in Hz.
void QEventInfo::SetFrequency(double khz) {
    const int hz = ViewFormat::TruncToInt(khz * 1000.0);
    m_freq->setText(QString::asprintf("%d HZ", hz));
    m_freq_bar->setValue(hz);  // outside the range the bar keeps its value
}

// The text comes from ViewFormat::Percent1 and the bar from TruncToInt. A value such as 150 lies
// outside the bar's -100..100 range, so only the text changes.
void QEventInfo::SetControlError(double percent) {
    m_error->setText(ViewFormat::Percent1(percent));
    m_error_bar->setValue(ViewFormat::TruncToInt(percent));
}

// Only the top is clamped: 250 sets the bar to 200, which shows it full. A negative value lies
// outside 0..200 and leaves the bar where it was.
void QEventInfo::SetPowerPercent(double percent) {
    m_power->setText(ViewFormat::Percent1(percent));
    if (percent > m_power_bar->maximum())
        m_power_bar->setValue(m_power_bar->maximum());
    else
        m_power_bar->setValue(ViewFormat::TruncToInt(percent));
}

// 0x0000000300000064 shows "3/100". Each half is read as signed 32-bit, so a half of 0x80000000 or
// more prints as negative.
void QEventInfo::SetPacketCounts(uint64_t counts) {
    const int32_t failures = int32_t(uint32_t(counts >> 32));
    const int32_t total = int32_t(uint32_t(counts & 0xFFFFFFFFu));
    m_packets->setText(QString::asprintf("%d/%d", failures, total));
}

void QEventInfo::SetReservedValue(double) {}

// The frequency bar moves to 0 only if the settings' range includes 0; otherwise it keeps its
// value. The packets field reads "0/0".
void QEventInfo::Reset() {
    SetReservedValue(0);
    SetControlError(0);
    SetFrequency(0);
    SetPowerPercent(0);
    SetPacketCounts(0);
}

void QEventInfo::ApplyFrequencyRange(int, int) {
    // The settings are read again, as at construction.
    const FrequencyRange r = ViewSettings::Frequency();
    m_freq_bar->setRange(r.min_hz, r.max_hz);
    ApplyFrequencyLabels(r.min_hz, r.max_hz);
}

// The scan stops at the first widget with focus. The font is set on every call, bold or not, and
// applies to the text of every tab in the bar.
bool QEventInfo::UpdateTabFont() {
    bool focused = false;
    for (QWidget* w : m_focus_widgets)
        if (w->hasFocus()) {
            focused = true;
            break;
        }
    QTabBar* bar = m_tabs->tabBar();
    QFont f = bar->font();
    f.setBold(focused);
    bar->setFont(f);
    return focused;
}

void QEventInfo::focusInEvent(QFocusEvent*) {}

void QEventInfo::focusOutEvent(QFocusEvent*) {}
