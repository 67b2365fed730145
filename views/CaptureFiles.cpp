#include "CaptureFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>

CaptureFiles::~CaptureFiles() {
    Close();
}

std::FILE* CaptureFiles::OpenNew(const QString& dir, const QString& name, const QString& ext,
                                 QString* path, QString* error) {
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            dir + name + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + ext;
        // "x": fail rather than replace an existing file.
        std::FILE* f = std::fopen(QFile::encodeName(candidate).constData(), "wbx");
        if (f) {
            *path = candidate;
            return f;
        }
        if (errno != EEXIST) {
            *error = QStringLiteral("Can't open %1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
    }
    *error = QStringLiteral("Can't open %1%2%3: too many files of that name").arg(dir, name, ext);
    return nullptr;
}

QStringList CaptureFiles::Open(const QString& eventDir, const QString& logDir,
                               const QString& stamp) {
    Close();
    QStringList errors;
    QString error;
    m_event = OpenNew(eventDir, QStringLiteral("EventWindow_") + stamp, QStringLiteral(".sid"),
                      &m_event_path, &error);
    if (!m_event) errors << error;
    m_log = OpenNew(logDir, QStringLiteral("LogWindow_") + stamp, QStringLiteral(".log"),
                    &m_log_path, &error);
    if (!m_log) errors << error;
    return errors;
}

void CaptureFiles::Close() {
    if (m_event) std::fclose(m_event);
    if (m_log) std::fclose(m_log);
    m_event = nullptr;
    m_log = nullptr;
}

void CaptureFiles::WriteRecord(const std::string& json) {
    if (!m_event) return;
    // The text and its terminating zero: a reader splits records there.
    std::fwrite(json.c_str(), 1, json.size() + 1, m_event);
    std::fflush(m_event);
}

void CaptureFiles::WriteLogLine(const QString& line) {
    if (!m_log) return;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_log);
}

void CaptureFiles::FlushLog() {
    if (m_log) std::fflush(m_log);
}
