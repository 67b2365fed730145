/*
 * Only builds its generated form on itself, with nothing else added.
 */
#include "QLogWindow.h"

QLogWindow::QLogWindow(QWidget* parent) : QWidget(parent) { ui.setupUi(this); }
