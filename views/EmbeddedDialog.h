#pragma once

#include <QDialog>

// A dialog that serves as a pane inside another window. As a pane it must not
// close itself: Esc, a close request or reject() would hide it with no way to
// bring it back. The owner shows and hides it (setVisible); every other close
// request is refused while it is embedded. Standing alone as a window it
// behaves as any dialog.
class EmbeddedDialog : public QDialog {
    Q_OBJECT
public:
    explicit EmbeddedDialog(QWidget* parent = nullptr) : QDialog(parent) {}

    // accept(), reject(), Esc and close() all end here.
    void done(int result) override;
};
