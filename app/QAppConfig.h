#pragma once

#include "AppConfigValues.h"

#include <QWidget>

class PropertyManager;
class SettingsFile;
class TreeProperty;
class Ui_QAppConfig;

// The "Device Configuration" window: eleven settings in a property tree of
// five groups ("ASK", "FSK", "Frequency", "SavePath", "Common"). "Save"
// checks the values (a "Waring" box and the window stays open when one is
// refused), stores them, hides the window, writes the settings file and
// emits signals_QAppSave; "Close" only hides it. The rows keep what the user
// typed until slot_UpdateUI reloads them. GUI thread only.
class QAppConfig : public QWidget {
    Q_OBJECT
public:
    // Loads the settings file on first use (through SettingsFile::Instance
    // when settings is none) and fills the rows from it.
    explicit QAppConfig(QWidget* parent = nullptr, SettingsFile* settings = nullptr);
    ~QAppConfig() override;

    // What the rows hold now.
    AppConfigValues RowValues() const;

signals:
    // Emitted by the main window before it shows the window: reloads the rows.
    void signals_UpdateUI();
    // After every successful save.
    void signals_QAppSave();

public slots:
    void on_pushButton_save_clicked();
    void on_pushButton_cancle_clicked();
    void slot_UpdateUI();

private:
    void FitNameColumn();
    void ShowValues(const AppConfigValues& values);

    Ui_QAppConfig* ui;
    SettingsFile* m_settings;
    PropertyManager* m_manager;

    TreeProperty* m_group_ask;
    TreeProperty* m_group_fsk;
    TreeProperty* m_group_frequency;
    TreeProperty* m_group_save_path;
    TreeProperty* m_group_common;

    TreeProperty* m_ask_signal_reverse;
    TreeProperty* m_ask_capture_data;
    TreeProperty* m_ask_trigger_samples;
    TreeProperty* m_dac_value;
    TreeProperty* m_fsk_capture_data;
    TreeProperty* m_min_freq;
    TreeProperty* m_max_freq;
    TreeProperty* m_save_path;
    TreeProperty* m_window_time;
    TreeProperty* m_polarity;
    TreeProperty* m_log_hex;
};
