#pragma once

class QString;

// Where the window's message boxes go: the program shows modal boxes, tests
// record them. GUI thread only; Show returns once the user has closed the box.
class UserNotice {
public:
    virtual ~UserNotice() = default;
    virtual void Show(const QString& title, const QString& text) = 0;
};
