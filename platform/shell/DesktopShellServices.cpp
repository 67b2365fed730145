#include "DesktopShellServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace {

QMessageBox::Icon IconOf(ShellServices::Box kind) {
    switch (kind) {
    case ShellServices::Box::Information:
        return QMessageBox::Information;
    case ShellServices::Box::Warning:
        return QMessageBox::Warning;
    case ShellServices::Box::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton StandardOf(ShellServices::Button button) {
    switch (button) {
    case ShellServices::Button::Yes:
        return QMessageBox::Yes;
    case ShellServices::Button::Ok:
        return QMessageBox::Ok;
    case ShellServices::Button::Abort:
        return QMessageBox::Abort;
    }
    return QMessageBox::Ok;
}

}  // namespace

void DesktopShellServices::ShowBox(QWidget* parent, Box kind, const QString& title, const QString& text,
                                   Button button) {
    QMessageBox box(IconOf(kind), title, text, StandardOf(button), parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool DesktopShellServices::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

bool DesktopShellServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool DesktopShellServices::StartProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

QString DesktopShellServices::ChooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

QString DesktopShellServices::ChooseOpenFile(QWidget* parent, const QString& title, const QString& startFolder,
                                             const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, startFolder, filter);
}

QString DesktopShellServices::ChooseSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                                             const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, startPath, filter);
}
