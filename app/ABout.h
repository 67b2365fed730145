#pragma once

#include <QDialog>

class Ui_ABout;

// The About dialog: the maker's logo beside the program's name and version,
// the toolkit line and the rights notice. Shown, not modal, by the main
// window's "About" action; it has no behaviour beyond showing its texts.
class ABout : public QDialog {
    Q_OBJECT
public:
    explicit ABout(QWidget* parent = nullptr);
    ~ABout() override;

private:
    Ui_ABout* ui;
};
