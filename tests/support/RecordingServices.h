/*
 * Replaces the shell's boxes, questions, choosers and launchers with a recorder. Each override
 * appends its arguments to a public list and returns a preset answer field. A test sets the
 * answers first, runs the window code, then reads the lists.
 */
#pragma once

#include "ShellServices.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

// Answers the windows' boxes, questions and choosers and records what they
// would have shown, asked, opened or started.
class RecordingServices : public ShellServices {
public:
    struct Message {
        Box kind;
        QString title;
        QString text;
        Button button;
    };
    struct Question {
        QString title;
        QString text;
    };

    // The message is recorded before onMessage runs, so the hook finds it as messages.back().
    void ShowBox(QWidget*, Box kind, const QString& title, const QString& text, Button button) override {
        messages.push_back({kind, title, text, button});
        if (onMessage) onMessage();
    }
    bool AskYesNo(QWidget*, const QString& title, const QString& text) override {
        questions.push_back({title, text});
        return questionAnswer;
    }
    // Every URL is reported as opened.
    bool OpenUrl(const QUrl& url) override {
        urls.push_back(url);
        return true;
    }
    // programs and programArguments grow together, so one start shares an index in both.
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        programs.push_back(program);
        programArguments.push_back(arguments);
        return startAnswer;
    }
    // All three choosers share chooserTitles, so its order tells which was asked. An unset answer
    // returns an empty string.
    QString ChooseFolder(QWidget*, const QString& title, const QString&) override {
        chooserTitles.push_back(title);
        return folderAnswer;
    }
    QString ChooseOpenFile(QWidget*, const QString& title, const QString&, const QString&) override {
        chooserTitles.push_back(title);
        return fileAnswer;
    }
    QString ChooseSaveFile(QWidget*, const QString& title, const QString&, const QString&) override {
        chooserTitles.push_back(title);
        return saveAnswer;
    }

    // Called as each box would show, before it is answered.
    std::function<void()> onMessage;
    std::vector<Message> messages;
    std::vector<Question> questions;
    bool questionAnswer = true;
    std::vector<QUrl> urls;
    QStringList programs;
    std::vector<QStringList> programArguments;
    bool startAnswer = true;
    QStringList chooserTitles;
    QString folderAnswer;
    QString fileAnswer;
    QString saveAnswer;
};
