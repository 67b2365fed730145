/*
 * Builds a dump's file name from the connection's data folder and the current local time, opens it
 * through AppendFile in Replace mode and can write a fixed header as the first record. Writes go
 * straight through to AppendFile, so refused pieces are cut off, counted and reported there.
 */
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
    // Plain concatenation: m_data_dir must end in a separator for the file to land inside that
    // folder.
    const std::string path = AppParams::Instance()->m_data_dir + CUtil::FileTimeString() + suffix;
    if (!m_file.Open(path, AppendFile::Mode::Replace)) return false;
    if (header) {
        char head[kHeaderSize] = {};
        // Copied without its terminating zero; the zero-initialised header supplies the padding.
        std::memcpy(head, kMakerName, sizeof(kMakerName) - 1);
        const std::string when = CUtil::DateTimeString();
        // At most 31 bytes, so the 32-byte time field always ends with a zero byte.
        std::memcpy(head + kMakerField, when.data(), std::min(when.size(), kTimeField - 1));
        m_file.Append(head, sizeof(head));
    }
    return true;
}

void RawDump::Write(const uint8_t* bytes, size_t size) {
    // Empty pieces are skipped.
    if (size > 0) m_file.Append(bytes, size);
}

void RawDump::Close() { m_file.Close(); }
