#pragma once

#include "Ui_QLogWindow.h"

#include <QWidget>

// An empty window, kept for a log view of the bench tests.
class QLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit QLogWindow(QWidget* parent = nullptr);

private:
    Ui_QLogWindow ui;
};
