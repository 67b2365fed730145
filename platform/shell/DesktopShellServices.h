#pragma once

#include "ShellServices.h"

class QMessageBox;

// The real desktop: QMessageBox, QDesktopServices, QProcess, QFileDialog.
class DesktopShellServices : public ShellServices {
public:
    void ShowBox(QWidget* parent, Box kind, const QString& title, const QString& text, Button button) override;
    bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override;
    bool OpenUrl(const QUrl& url) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
    QString ChooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& startFolder,
                           const QString& filter) override;
    QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                           const QString& filter) override;

    // Widens a box with a short text ("Stop first.") so that the window
    // title keeps room beside the title bar's buttons instead of being cut.
    static void KeepTitleWhole(QMessageBox* box);
};
