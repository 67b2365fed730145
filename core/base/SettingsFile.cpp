#include "SettingsFile.h"

#include "CUtil.h"
#include "FormatMicroseconds.h"
#include "LogFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

SettingsFile*& Slot() {
    static SettingsFile* settings = nullptr;
    return settings;
}

}  // namespace

SettingsFile* SettingsFile::Instance() {
    SettingsFile*& s = Slot();
    if (!s) s = new SettingsFile(CUtil::AppDataPath() + "/setting.txt", AppParams::Instance());
    return s;
}

void SettingsFile::Release() {
    SettingsFile*& s = Slot();
    delete s;
    s = nullptr;
}

SettingsFile::SettingsFile(std::string path, AppParams* p) : params(p), m_path(std::move(path)) { Load(); }

void SettingsFile::Load() {
    std::ifstream in(m_path, std::ios::binary);
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A text that is no JSON leaves params_ver below the current layout.
        if (!text.empty()) params->FromJson(text);
        if (!text.empty() && params->params_ver >= AppParams::kCurrentVersion) return;
    }
    ApplyDefaults();
}

void SettingsFile::ApplyDefaults() {
    AppParams& p = *params;
    p.params_ver = AppParams::kCurrentVersion;
    p.m_min_freq = AppParams::kDefaultMinFreq;
    p.m_max_freq = AppParams::kDefaultMaxFreq;
    p.m_ask_signal_reverse = 0;
    p.m_ask_trigger_samples = 2200;
    p.m_ask_capture_data = 0;
    p.m_fsk_capture_data = 0;
    p.m_dac_value = 1700;
    p.m_auto_scope = 0;
    p.savePath = CUtil::AppDataPath();
    p.m_window_time = 15;
    p.m_skip_version = 0;
    // m_dac_locked, m_dac_manual, m_Polarity and m_b_log_hex keep what they hold.
    Save();
}

bool SettingsFile::WriteFile(const std::string& text) const {
    if (m_path.empty()) return false;
    const std::string temp = m_path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), m_path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

void SettingsFile::Save() {
    if (WriteFile(params->ToJson())) return;
    LogFile::Instance()->Printf("Save fail, may be dir is readonly.");
    LogFile::Instance()->Printf("%s", m_path.c_str());
}

std::string SettingsFile::SaveDir() const { return params->savePath + "/"; }

std::string SettingsFile::IntToString(int value) { return std::to_string(value); }

std::string SettingsFile::FormatMicroseconds(std::int64_t us) { return ::FormatMicroseconds(us); }
