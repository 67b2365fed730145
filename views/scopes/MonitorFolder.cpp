/*
 * Folder and button helpers shared by the monitors; each of them gets its target folder from
 * DataDir.
 */
#include "MonitorFolder.h"

#include "CUtil.h"
#include "MeasurementFile.h"
#include "SettingsFile.h"

#include <QDesktopServices>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QWidget>

std::string MonitorFolder::DataDir() {
    const SettingsFile* settings = SettingsFile::Instance();
    const std::string& dir = settings->params->m_data_dir;
    // Falls back to SettingsFile's SaveDir while the connection's data folder is still empty.
    return dir.empty() ? settings->SaveDir() : dir;
}

void MonitorFolder::Open() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(DataDir())));
}

std::string MonitorFolder::SaveScreenshot(QWidget* window, const std::string& prefix) {
    if (!window) return {};
    // The window's own pixels, not whatever lies on the screen there.
    const QPixmap picture = window->grab();
    // The free name is chosen before saving. A null grab or a failed save both return an empty
    // path.
    const std::string path = MeasurementFile::FreeName(DataDir(), prefix + CUtil::FileTimeString(), ".png");
    if (picture.isNull() || !picture.save(QString::fromStdString(path), "PNG")) return {};
    return path;
}
