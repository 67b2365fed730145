/*
 * Builds the progress dialog's form: a 360 by 42 dialog whose grid layout holds one progress bar
 * starting at 0, followed by the translated title.
 */
#include "Ui_QLoading.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QProgressBar>

void Ui_QLoading::setupUi(QDialog* QLoading) {
    // A name the caller already set is kept.
    if (QLoading->objectName().isEmpty()) QLoading->setObjectName(QStringLiteral("QLoading"));
    QLoading->resize(360, 42);
    gridLayout = new QGridLayout(QLoading);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    progressBar = new QProgressBar(QLoading);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    gridLayout->addWidget(progressBar, 0, 0, 1, 1);
    retranslateUi(QLoading);
}

void Ui_QLoading::retranslateUi(QDialog* QLoading) {
    QLoading->setWindowTitle(QCoreApplication::translate("QLoading", "QLoading", nullptr));
}
