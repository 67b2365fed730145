#include "RawDump.h"

#include "AppParams.h"
#include "CUtil.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char kMakerName[] = "Vedeze";
constexpr size_t kMakerField = 8;
constexpr size_t kTimeField = 32;
}  // namespace

RawDump::~RawDump() { Close(); }

bool RawDump::Open(const std::string& suffix, bool header) {
    Close();
    const std::string path = AppParams::Instance()->m_data_dir + CUtil::FileTimeString() + suffix;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) return false;
    if (header) {
        char head[kHeaderSize] = {};
        std::memcpy(head, kMakerName, sizeof(kMakerName) - 1);
        const std::string when = CUtil::DateTimeString();
        std::memcpy(head + kMakerField, when.data(), std::min(when.size(), kTimeField - 1));
        std::fwrite(head, 1, sizeof(head), m_file);
        std::fflush(m_file);
    }
    return true;
}

void RawDump::Write(const uint8_t* bytes, size_t size) {
    if (!m_file || size == 0) return;
    std::fwrite(bytes, 1, size, m_file);
    std::fflush(m_file);
}

void RawDump::Close() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}
