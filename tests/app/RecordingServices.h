#pragma once

#include "ShellServices.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

// Answers the main window's boxes and choosers and records what it would have
// shown, opened or started.
class RecordingServices : public ShellServices {
public:
    struct Message {
        Box kind;
        QString title;
        QString text;
    };

    void ShowMessage(QWidget*, Box kind, const QString& title, const QString& text) override {
        messages.push_back({kind, title, text});
        if (onMessage) onMessage();
    }
    bool OpenUrl(const QUrl& url) override {
        urls.push_back(url);
        return true;
    }
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        programs.push_back(program);
        programArguments.push_back(arguments);
        return true;
    }
    QString ChooseFolder(QWidget*, const QString& title, const QString&) override {
        chooserTitles.push_back(title);
        return folderAnswer;
    }
    QString ChooseOpenFile(QWidget*, const QString& title, const QString&, const QString&) override {
        chooserTitles.push_back(title);
        return fileAnswer;
    }

    // Called as each box would show, before it is answered.
    std::function<void()> onMessage;
    std::vector<Message> messages;
    std::vector<QUrl> urls;
    QStringList programs;
    std::vector<QStringList> programArguments;
    QStringList chooserTitles;
    QString folderAnswer;
    QString fileAnswer;
};
