/*
 * One run's measurement file, built on an AppendFile. Open closes any earlier file, picks a free
 * name and keeps its path until Close.
 */
#include "MeasurementFile.h"

#include <sys/stat.h>

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

MeasurementFile::~MeasurementFile() { Close(); }

std::string MeasurementFile::FreeName(const std::string& dir, const std::string& stem,
                                      const std::string& suffix) {
    std::string path = dir + stem + suffix;
    // Tries stem+suffix, then _2 up to _999. A failed stat counts as free, and if _999 is taken
    // that name is still returned.
    for (int n = 2; Exists(path) && n < 1000; ++n) path = dir + stem + "_" + std::to_string(n) + suffix;
    return path;
}

bool MeasurementFile::Open(const std::string& dir, const std::string& stem, const std::string& suffix) {
    Close();
    const std::string path = FreeName(dir, stem, suffix);
    if (!m_file.Open(path, AppendFile::Mode::Replace)) return false;
    m_path = path;
    return true;
}

void MeasurementFile::WriteLine(const char* text, std::size_t length) { m_file.Append(text, length); }

void MeasurementFile::Close() {
    m_file.Close();
    m_path.clear();
}
