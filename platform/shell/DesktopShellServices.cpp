/*
 * Carries out the shell services on the real desktop through Qt: message boxes and yes/no
 * questions through QMessageBox, URLs through QDesktopServices, detached programs through
 * QProcess, and the choosers through QFileDialog. Two helpers map the interface's Box and Button
 * enums onto QMessageBox icons and standard buttons. Both box methods build a modal box on the
 * stack, force plain text, widen it with KeepTitleWhole and run it with exec(), so each call
 * returns only after the user has closed the box.
 */
#include "DesktopShellServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QSpacerItem>
#include <QUrl>

namespace {

// Each Box kind gets its matching icon; NoIcon is reached only by a value outside the three
// enumerators.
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

// The one Button becomes its standard button; a value outside the enumerators falls back to Ok.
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

// Room a title bar takes besides the title: the window's icon and its
// minimise and close buttons.
constexpr int kTitleBarExtras = 160;

}  // namespace

void DesktopShellServices::KeepTitleWhole(QMessageBox* box) {
    // The box sizes itself to its text; its layout takes one more, empty
    // row as wide as the title needs.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    // A box whose layout is not a grid keeps the size Qt gave it.
    if (!grid) return;
    QFont titleFont = box->font();
    titleFont.setBold(true);
    // The title is measured in the box's font made bold, plus the fixed extras: a title 90 px wide
    // asks for a 250 px spacer.
    const int width = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + kTitleBarExtras;
    // A zero-height spacer in a new last row, spanning every column, sets the grid's minimum width
    // without adding anything visible.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void DesktopShellServices::ShowBox(QWidget* parent, Box kind, const QString& title, const QString& text,
                                   Button button) {
    QMessageBox box(IconOf(kind), title, text, StandardOf(button), parent);
    box.setTextFormat(Qt::PlainText);
    // Called after the constructor has set the title, because the width is measured from
    // windowTitle().
    KeepTitleWhole(&box);
    box.exec();
}

bool DesktopShellServices::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    KeepTitleWhole(&box);
    // Any other ending (No, Escape, the close button) gives false.
    return box.exec() == QMessageBox::Yes;
}

bool DesktopShellServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool DesktopShellServices::StartProgram(const QString& program, const QStringList& arguments) {
    // False when the process could not be started; no handle to it is kept.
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
