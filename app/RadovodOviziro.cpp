/*
 * Shows a window titled for update checks that holds one fixed label saying no update information
 * exists; it does nothing else.
 */
#include "RadovodOviziro.h"

#include <QLabel>
#include <QVBoxLayout>

RadovodOviziro::RadovodOviziro(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Check For Updates"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("No update information."), this));
}
