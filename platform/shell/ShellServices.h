#pragma once

#include <QString>
#include <QStringList>

class QUrl;
class QWidget;

// What the windows ask of the desktop: message boxes, questions, opening web
// pages and files, starting a program and the file and folder choosers. One
// small interface, so tests answer the boxes and see what would be opened or
// started. GUI thread only. Box texts are always shown as plain text, so a
// text that came from a file or the network can never turn into markup.
class ShellServices {
public:
    enum class Box { Information, Warning, Critical };
    // The single button a message box carries.
    enum class Button { Yes, Ok, Abort };

    virtual ~ShellServices() = default;

    // A modal box with the standard Yes button as its only button.
    void ShowMessage(QWidget* parent, Box kind, const QString& title, const QString& text) {
        ShowBox(parent, kind, title, text, Button::Yes);
    }
    // A modal box with `button` as its only button.
    virtual void ShowBox(QWidget* parent, Box kind, const QString& title, const QString& text,
                         Button button) = 0;
    // A modal question with Yes and No; true when answered Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // Opens a web page or a local file with the system's handler.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Starts `program` (an absolute path) with `arguments`, no shell, not
    // waiting for it.
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
    // A folder chooser; empty when cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
    // An open-file chooser; empty when cancelled.
    virtual QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& startFolder,
                                   const QString& filter) = 0;
    // A save-file chooser (asks before replacing a file); empty when cancelled.
    virtual QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                                   const QString& filter) = 0;
};
