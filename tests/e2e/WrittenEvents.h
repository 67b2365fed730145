/*
 * Reads back the events written so far by loading the acquisition's event file with
 * EventFileReader, so a test can check what was recorded while capture goes on.
 */
#pragma once

#include "AppParams.h"
#include "EventFileReader.h"
#include "MsgInfo.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The events written so far to the acquisition's (last) event file.
inline std::vector<std::shared_ptr<MsgInfo>> WrittenEvents() {
    const QDir folder(QString::fromStdString(AppParams::Instance()->m_event_dir));
    // Only names matching the event-file pattern count, sorted by name; the last name in that
    // order is the file that gets read.
    const QStringList files = folder.entryList({"EventWindow_*.sid"}, QDir::Files, QDir::Name);
    std::vector<std::shared_ptr<MsgInfo>> events;
    // With no matching file the result is an empty vector, not a failure.
    if (!files.isEmpty()) EventFileReader::ReadFile(folder.filePath(files.last()).toStdString(), events);
    return events;
}
