/*
 * Builds the configuration window's property tree and moves values between the shared settings
 * parameters and its rows. The constructor has one manager create five groups and eleven leaves,
 * fills them through ShowValues from AppConfigValues::FromParams, then adds the groups to the
 * browser and sizes the name column. On save, RowValues reads the rows back and Refusal checks
 * them against the current parameters. Only an empty refusal lets StoreInto write them; the window
 * then hides, the file is written and signals_QAppSave follows. slot_UpdateUI repeats the
 * constructor's fill, which drops unsaved edits.
 */
#include "QAppConfig.h"

#include "Ui_QAppConfig.h"

#include "AppParams.h"
#include "PropertyManager.h"
#include "PropertyTreeBrowser.h"
#include "SettingsFile.h"
#include "TreeProperty.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

QAppConfig::QAppConfig(QWidget* parent, SettingsFile* settings)
    : QWidget(parent), ui(new Ui_QAppConfig), m_settings(settings ? settings : SettingsFile::Instance()) {
    ui->setupUi(this);
    PropertyTreeBrowser* browser = ui->qttreepropertybrowser;
    browser->SetHeaderVisible(false);
    browser->SetEditable(true);

    // The member fields keep each TreeProperty the manager returns, so that ShowValues and
    // RowValues can reach every row directly and never search the tree.
    m_manager = new PropertyManager(browser);
    PropertyManager& m = *m_manager;
    m_group_ask = m.AddGroup(QStringLiteral("ASK"));
    // Each leaf is assigned to its member inside the AddSubProperty call, so the stored pointer
    // and the node placed in the group are the same object.
    m.AddSubProperty(m_group_ask, m_ask_signal_reverse = m.AddBoolean(QStringLiteral("Signal Reverse")));
    m.AddSubProperty(m_group_ask, m_ask_capture_data = m.AddBoolean(QStringLiteral("Catpure Data")));
    m.AddSubProperty(m_group_ask, m_ask_trigger_samples = m.AddInteger(QStringLiteral("Trigger Samples")));
    m.AddSubProperty(m_group_ask, m_dac_value = m.AddInteger(QStringLiteral("DAC Value")));
    m_group_fsk = m.AddGroup(QStringLiteral("FSK"));
    m.AddSubProperty(m_group_fsk, m_fsk_capture_data = m.AddBoolean(QStringLiteral("Catpure Data")));
    m_group_frequency = m.AddGroup(QStringLiteral("Frequency"));
    m.AddSubProperty(m_group_frequency, m_min_freq = m.AddInteger(QStringLiteral("Min Frequency")));
    m.AddSubProperty(m_group_frequency, m_max_freq = m.AddInteger(QStringLiteral("Max Frequency")));
    m_group_save_path = m.AddGroup(QStringLiteral("SavePath"));
    m.AddSubProperty(m_group_save_path, m_save_path = m.AddText(QStringLiteral("DataSavePath")));
    m_group_common = m.AddGroup(QStringLiteral("Common"));
    m.AddSubProperty(m_group_common, m_window_time = m.AddInteger(QStringLiteral("WindowLimitTime(minute)")));
    m.AddSubProperty(m_group_common, m_polarity = m.AddBoolean(QStringLiteral("Default Polarity")));
    m.AddSubProperty(m_group_common, m_log_hex = m.AddBoolean(QStringLiteral("LogWindow show hex")));

    // The rows get their values before the groups go into the browser. FitNameColumn runs last, so
    // it measures names that are already in the tree.
    ShowValues(AppConfigValues::FromParams(*m_settings->params));
    for (TreeProperty* group : {m_group_ask, m_group_fsk, m_group_frequency, m_group_save_path, m_group_common}) {
        browser->AddProperty(group);
    }
    FitNameColumn();

    connect(ui->pushButton_save, &QPushButton::clicked, this, &QAppConfig::on_pushButton_save_clicked);
    connect(ui->pushButton_cancle, &QPushButton::clicked, this, &QAppConfig::on_pushButton_cancle_clicked);
    // Whoever emits signals_UpdateUI reloads the rows through this connection, without needing
    // access to the slot itself.
    connect(this, &QAppConfig::signals_UpdateUI, this, &QAppConfig::slot_UpdateUI);
}

QAppConfig::~QAppConfig() { delete ui; }

void QAppConfig::FitNameColumn() {
    // The names whole, in a column the user can widen or narrow by its
    // header; the dialog grows to leave the values their room.
    QTreeWidget* tree = ui->qttreepropertybrowser->Tree();
    // This shows the header again, overriding the constructor's hidden one, so that the user has a
    // handle for dragging the name column.
    ui->qttreepropertybrowser->SetHeaderVisible(true);
    tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree->header()->setStretchLastSection(true);
    tree->resizeColumnToContents(0);
    const int names = tree->columnWidth(0);
    // Example: with an average character width of 7, values is 168. With names at 150 the window
    // needs 378, so a window 300 wide grows to 378 while one 400 wide keeps its size. Only the
    // width ever changes.
    const int values = tree->fontMetrics().averageCharWidth() * 24;
    if (width() < names + values + 60) resize(names + values + 60, height());
}

void QAppConfig::ShowValues(const AppConfigValues& v) {
    m_manager->SetBool(m_ask_signal_reverse, v.ask_signal_reverse);
    m_manager->SetBool(m_ask_capture_data, v.ask_capture_data);
    m_manager->SetInteger(m_ask_trigger_samples, v.ask_trigger_samples);
    m_manager->SetInteger(m_dac_value, v.dac_value);
    m_manager->SetBool(m_fsk_capture_data, v.fsk_capture_data);
    m_manager->SetInteger(m_min_freq, v.min_freq);
    m_manager->SetInteger(m_max_freq, v.max_freq);
    m_manager->SetText(m_save_path, QString::fromStdString(v.save_path));
    m_manager->SetInteger(m_window_time, v.window_time);
    m_manager->SetBool(m_polarity, v.polarity);
    m_manager->SetBool(m_log_hex, v.log_hex);
}

AppConfigValues QAppConfig::RowValues() const {
    // The rows' editors keep integers within 32 bits.
    AppConfigValues v;
    v.ask_signal_reverse = m_ask_signal_reverse->BoolValue();
    v.ask_capture_data = m_ask_capture_data->BoolValue();
    v.ask_trigger_samples = static_cast<int>(m_ask_trigger_samples->IntegerValue());
    v.dac_value = static_cast<int>(m_dac_value->IntegerValue());
    v.fsk_capture_data = m_fsk_capture_data->BoolValue();
    v.min_freq = static_cast<int>(m_min_freq->IntegerValue());
    v.max_freq = static_cast<int>(m_max_freq->IntegerValue());
    v.save_path = m_save_path->TextValue().toStdString();
    v.window_time = static_cast<int>(m_window_time->IntegerValue());
    v.polarity = m_polarity->BoolValue();
    v.log_hex = m_log_hex->BoolValue();
    return v;
}

void QAppConfig::slot_UpdateUI() { ShowValues(AppConfigValues::FromParams(*m_settings->params)); }

void QAppConfig::on_pushButton_save_clicked() {
    // The rows are read once, so the check and the store work on the same values.
    const AppConfigValues values = RowValues();
    // An empty string means accepted. Any other text is shown as it is in the warning box, nothing
    // is stored, and the rows keep what was typed so the user can correct it.
    const QString refusal = values.Refusal(*m_settings->params);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, tr("Waring"), refusal, QMessageBox::Yes);
        return;
    }
    // The values reach the shared parameters before Save runs, so the file gets them.
    // signals_QAppSave comes after Save, so listeners read parameters that already hold the new
    // values.
    values.StoreInto(*m_settings->params);
    hide();
    m_settings->Save();
    emit signals_QAppSave();
}

// Hiding keeps the rows' edits. Only the next slot_UpdateUI replaces them.
void QAppConfig::on_pushButton_cancle_clicked() { hide(); }
