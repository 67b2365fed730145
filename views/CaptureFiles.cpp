/*
 * Opens, feeds and closes the two capture files of one acquisition. The event file is written
 * record by record through EventFileWriter. Log lines collect in m_log_pending until FlushLog
 * appends them in one call. Open closes first, and Close flushes pending lines before closing the
 * log, so a new capture never inherits the old one's buffer.
 */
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
    // Tries name_2 up to name_999. For example, with EventWindow_X.sid and EventWindow_X_2.sid
    // present, it returns EventWindow_X_3.sid.
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = dir + name + QStringLiteral("_%1").arg(n) + ext;
    return path;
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
    // New only: never replace a file that appeared meanwhile.
    if (m_log.Open(QFile::encodeName(logPath).toStdString(), AppendFile::Mode::New))
        m_log_path = logPath;
    else
        errors << OpenError(logPath, errno);
    return errors;
}

void CaptureFiles::Close() {
    m_event.Close();
    FlushLog();
    m_log.Close();
}

void CaptureFiles::WriteRecord(const MsgInfo& record) {
    m_event.Append(record);
}

void CaptureFiles::WriteLogLine(const QString& line) {
    // Lines offered while no log is open are dropped, not buffered.
    if (!m_log.IsOpen()) return;
    m_log_pending += line.toUtf8();
    m_log_pending += "\r\n";
}

void CaptureFiles::FlushLog() {
    if (!m_log_pending.isEmpty()) m_log.Append(m_log_pending.constData(), size_t(m_log_pending.size()));
    // The buffer is cleared even when the append failed, so a failed batch is not written again
    // with the next flush.
    m_log_pending.clear();
}

std::vector<std::string> CaptureFiles::TakeWriteFailures() {
    std::vector<std::string> failures = m_event.TakeFailures();
    // Event-file failures come first, then the log's, in the order each writer hands them out.
    for (std::string& text : m_log.TakeFailures()) failures.push_back(std::move(text));
    return failures;
}
