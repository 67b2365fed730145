#include "EmbeddedDialog.h"

void EmbeddedDialog::done(int result) {
    // A pane placed in a layout, splitter or tab is no window of its own.
    if (!isWindow()) return;
    QDialog::done(result);
}
