#include "CaptureFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

QString OpenError(const QString& path, int error) {
    return QStringLiteral("Can't open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

CaptureFiles::~CaptureFiles() {
    Close();
}

QString CaptureFiles::FreshPath(const QString& dir, const QString& name, const QString& ext) {
    QString path = dir + name + ext;
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = dir + name + QStringLiteral("_%1").arg(n) + ext;
    return path;
}

std::FILE* CaptureFiles::OpenNew(const QString& path, QString* error) {
    // "x": never replace a file that appeared meanwhile.
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wbx");
    if (!f) *error = OpenError(path, errno);
    return f;
}

QStringList CaptureFiles::Open(const QString& eventDir, const QString& logDir,
                               const QString& stamp) {
    Close();
    QStringList errors;
    // Capture files go only into a connection's folders: before the first
    // connection (a review) there is none, and a relative name would land
    // in whatever folder the program was started from.
    if (eventDir.isEmpty() || logDir.isEmpty()) return errors;
    const QString eventPath =
        FreshPath(eventDir, QStringLiteral("EventWindow_") + stamp, QStringLiteral(".sid"));
    if (m_event.Open(QFile::encodeName(eventPath).toStdString()))
        m_event_path = eventPath;
    else
        errors << OpenError(eventPath, errno);
    const QString logPath =
        FreshPath(logDir, QStringLiteral("LogWindow_") + stamp, QStringLiteral(".log"));
    QString error;
    m_log = OpenNew(logPath, &error);
    if (m_log)
        m_log_path = logPath;
    else
        errors << error;
    return errors;
}

void CaptureFiles::Close() {
    m_event.Close();
    if (m_log) std::fclose(m_log);
    m_log = nullptr;
}

void CaptureFiles::WriteRecord(const MsgInfo& record) {
    m_event.Append(record);
}

void CaptureFiles::WriteLogLine(const QString& line) {
    if (!m_log) return;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_log);
}

void CaptureFiles::FlushLog() {
    if (m_log) std::fflush(m_log);
}
