#pragma once

#include "AppendFile.h"
#include "EventFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The event file and the event log of one acquisition. The event file gets
// each record's JSON and a zero byte, written at once; the log gets lines
// that the caller flushes once per batch, each batch written whole or not at
// all. A name that already exists (two starts in one second) gets "_2", "_3"
// ... before its extension, so no capture overwrites another. A file the
// disk stops taking is written to the process log once and kept for the
// caller to tell (TakeWriteFailures). GUI thread only.
class MsgInfo;

class CaptureFiles {
public:
    CaptureFiles() = default;
    ~CaptureFiles();
    CaptureFiles(const CaptureFiles&) = delete;
    CaptureFiles& operator=(const CaptureFiles&) = delete;

    // Closes what is open, then opens eventDir + "EventWindow_" + stamp +
    // ".sid" and logDir + "LogWindow_" + stamp + ".log". Returns one message
    // per file that could not be opened (empty when both opened). With no
    // folder (before any connection) it opens nothing.
    QStringList Open(const QString& eventDir, const QString& logDir, const QString& stamp);
    void Close();

    bool EventFileOpen() const { return m_event.IsOpen(); }
    bool LogFileOpen() const { return m_log.IsOpen(); }
    const QString& EventPath() const { return m_event_path; }
    const QString& LogPath() const { return m_log_path; }

    // The record's JSON text and its terminating zero byte, flushed.
    void WriteRecord(const MsgInfo& record);
    // One log line and "\r\n" (UTF-8); not flushed.
    void WriteLogLine(const QString& line);
    // Writes the lines since the last flush in one piece.
    void FlushLog();
    // "Can't write <path>: <reason>" for the first failed write of each
    // file, event file first; each handed out once.
    std::vector<std::string> TakeWriteFailures();

private:
    // A path in dir that no file has yet: name + ext, else name + "_n" + ext.
    static QString FreshPath(const QString& dir, const QString& name, const QString& ext);

    EventFileWriter m_event;
    AppendFile m_log;
    QByteArray m_log_pending;
    QString m_event_path;
    QString m_log_path;
};
