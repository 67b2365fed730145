/*
 * Builds the About dialog's form and frees it with the dialog.
 */
#include "ABout.h"

#include "Ui_ABout.h"

ABout::ABout(QWidget* parent) : QDialog(parent), ui(new Ui_ABout) { ui->setupUi(this); }

ABout::~ABout() { delete ui; }
