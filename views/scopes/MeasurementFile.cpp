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
    for (int n = 2; Exists(path) && n < 1000; ++n) path = dir + stem + "_" + std::to_string(n) + suffix;
    return path;
}

bool MeasurementFile::Open(const std::string& dir, const std::string& stem, const std::string& suffix) {
    Close();
    const std::string path = FreeName(dir, stem, suffix);
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file) m_path = path;
    return m_file != nullptr;
}

void MeasurementFile::WriteLine(const char* text, std::size_t length) {
    if (!m_file) return;
    std::fwrite(text, 1, length, m_file);
    std::fflush(m_file);
}

void MeasurementFile::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
}
