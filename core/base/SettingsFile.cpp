#include "SettingsFile.h"

#include "CUtil.h"
#include "FormatMicroseconds.h"
#include "LogFile.h"
#include "RegularFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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
    std::string text;
    std::string why;
    const RegularFile::Outcome read = RegularFile::ReadWhole(m_path, kMaxFileBytes, text, &why);
    // A text that is no JSON leaves params_ver below the current layout.
    if (!text.empty()) params->FromJson(text);
    if (!text.empty() && params->params_ver >= AppParams::kCurrentVersion) return;
    // A missing or empty file is a first start, no fault.
    if (read == RegularFile::Outcome::NotRegular || read == RegularFile::Outcome::Failed) {
        LogFile::Instance()->Write("Can't read " + m_path + ": " + why + "; the defaults are used.");
    }
    ApplyDefaults();
    // A folder, pipe or device under the name is left as it is (see
    // WriteFile), so writing the defaults now could only fail; the saves
    // that follow tell it.
    if (read != RegularFile::Outcome::NotRegular) Save();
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
}

bool SettingsFile::WriteFile(const std::string& text) const {
    if (m_path.empty()) return false;
    // Only a file is replaced: the rename would take the place of a pipe or
    // of a link to a device too, and what the user put there stays theirs.
    struct stat info {};
    if (::stat(m_path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    // The temporary name is ours: whatever a crash (or anyone) left there
    // goes, and the text goes into a new file, never through a link or into
    // a pipe, which would hold the save until a reader came.
    const std::string temp = m_path + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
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
