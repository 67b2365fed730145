#pragma once

#include "UserNotice.h"

#include <QString>

#include <utility>
#include <vector>

// Records the window's message boxes instead of showing them.
class RecordingNotice : public UserNotice {
public:
    void Show(const QString& title, const QString& text) override { boxes.emplace_back(title, text); }
    std::vector<std::pair<QString, QString>> boxes;
};
