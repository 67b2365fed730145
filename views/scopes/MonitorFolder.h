#pragma once

#include <string>

class QWidget;

// The folder the monitors write to and the two buttons they share.
// GUI thread only.
class MonitorFolder {
public:
    // The connection's data folder, or the save folder before the first
    // connect; ends with "/".
    static std::string DataDir();
    // Opens the data folder in the desktop's file manager; a failure is
    // ignored.
    static void Open();
    // Saves a picture of `window` itself as DataDir() + `prefix` + the local
    // time + ".png" (a free name, so a second picture in the same second
    // keeps the first). Returns the path, or empty when nothing was saved
    // (no folder, say); nothing is shown to the user either way.
    static std::string SaveScreenshot(QWidget* window, const std::string& prefix);
};
