#include "QLoading.h"

#include "Ui_QLoading.h"

#include <QProgressBar>

#include <algorithm>

QLoading::QLoading(QWidget* parent) : QDialog(parent), ui(new Ui_QLoading) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Automatic: an emit from a worker arrives here as a queued call.
    connect(this, &QLoading::UpdateProgress, this, &QLoading::slot_updateprogress);
}

QLoading::~QLoading() { delete ui; }

int QLoading::Progress() const { return ui->progressBar->value(); }

void QLoading::slot_updateprogress(int percent) { ui->progressBar->setValue(std::clamp(percent, 0, 100)); }
