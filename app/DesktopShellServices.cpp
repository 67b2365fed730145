/*
 * Forwards the shell services to Qt's standard message boxes, file dialogs, desktop services and
 * detached process start; the message and chooser calls block until the user closes their dialog.
 */
#include "DesktopShellServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

void DesktopShellServices::ShowMessage(QWidget* parent, Box kind, const QString& title, const QString& text) {
    switch (kind) {
    case Box::Information:
        // Every box offers only a Yes button, and its answer is ignored.
        QMessageBox::information(parent, title, text, QMessageBox::Yes);
        break;
    case Box::Warning:
        QMessageBox::warning(parent, title, text, QMessageBox::Yes);
        break;
    case Box::Critical:
        QMessageBox::critical(parent, title, text, QMessageBox::Yes);
        break;
    }
}

bool DesktopShellServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool DesktopShellServices::StartProgram(const QString& program, const QStringList& arguments) {
    // The program runs on its own and outlives this process; false when it could not be started.
    return QProcess::startDetached(program, arguments);
}

QString DesktopShellServices::ChooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

QString DesktopShellServices::ChooseOpenFile(QWidget* parent, const QString& title, const QString& startFolder,
                                             const QString& filter) {
    // An empty string means the user cancelled.
    return QFileDialog::getOpenFileName(parent, title, startFolder, filter);
}
