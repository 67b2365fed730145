#pragma once

#include "SettingsFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace scopetest {

// Every test starts from the settings a fresh install has for the DAC and
// the folders, with its own empty data folder (trailing "/", as a
// connection folder has).
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = SettingsFile::Instance();
        params = settings->params;
        params->m_dac_min = 1100;
        params->m_dac_max = 2700;
        params->m_dac_value = 1700;
        params->m_dac_locked = 0;
        params->m_dac_manual = 0;
        params->m_ask_trigger_samples = 2200;
        static int n = 0;
        const QString dir = testsupport::HomeDir() + QStringLiteral("/scopes/%1/").arg(++n);
        QDir().mkpath(dir);
        dataDir = dir.toStdString();
        params->m_data_dir = dataDir;
        params->savePath = (testsupport::HomeDir() + QStringLiteral("/save")).toStdString();
    }

    // File names in the data folder matching `pattern`, sorted.
    QStringList Files(const QString& pattern) const {
        return QDir(QString::fromStdString(dataDir)).entryList({pattern}, QDir::Files, QDir::Name);
    }
    std::string Read(const QString& name) const {
        return testsupport::ReadFile(QString::fromStdString(dataDir) + name);
    }

    SettingsFile* settings = nullptr;
    AppParams* params = nullptr;
    std::string dataDir;
};

}  // namespace scopetest
