#pragma once

#include <string>

// What the program update hands the main window: a downloaded installer to
// run. Implemented by MainWindow.
class Update_Callback {
public:
    virtual ~Update_Callback() = default;
    // `path`: the downloaded file, 8-bit text.
    virtual void OpenDownloadedFile(std::string path) = 0;
};
