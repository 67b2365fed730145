#pragma once

#include <QWidget>

// Stand-in for the update-offer window until the program update lands: the
// same window the main window holds and shows or hides, with no network
// access at all (no version check, no download).
class RadovodOviziro : public QWidget {
    Q_OBJECT
public:
    explicit RadovodOviziro(QWidget* parent = nullptr);
};
