#include "Ui_ABout.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QSysInfo>

namespace {

QFont TextFont(int points) {
    QFont font;
    // The family is given as UTF-8 bytes. If the system lacks that family, font matching picks
    // another one.
    font.setFamily(QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93"));
    font.setPointSize(points);
    font.setBold(false);
    font.setWeight(50);
    return font;
}

QString Compiler() {
#if defined(__clang__)
    // The choice is made at build time. Clang also defines __GNUC__, so its test has to come
    // first, or Clang builds would report GCC.
    return QStringLiteral("Clang " __clang_version__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC " __VERSION__);
#else
    // Any other compiler gets only the language's name.
    return QStringLiteral("C++");
#endif
}

}  // namespace

void Ui_ABout::setupUi(QDialog* ABout) {
    // An object name the caller already set is kept; only an unnamed dialog is given "ABout".
    if (ABout->objectName().isEmpty()) ABout->setObjectName(QStringLiteral("ABout"));
    ABout->resize(716, 314);
    gridLayout_2 = new QGridLayout(ABout);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    verticalSpacer_top = new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_top, 0, 1, 1, 1);

    label_4 = new QLabel(ABout);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setPixmap(QPixmap(QStringLiteral(":/icons/icons/Vedeze-small.bmp")));
    // The image spans rows 1 to 6 of column 0, so it stands beside all three text lines and the
    // spacers between them.
    gridLayout->addWidget(label_4, 1, 0, 6, 1);

    label = new QLabel(ABout);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(TextFont(12));
    gridLayout->addWidget(label, 1, 1, 1, 1);

    verticalSpacer_title = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_title, 2, 1, 1, 1);

    label_2 = new QLabel(ABout);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFont(TextFont(9));
    gridLayout->addWidget(label_2, 3, 1, 1, 1);

    verticalSpacer_toolkit = new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_toolkit, 4, 1, 1, 1);

    label_3 = new QLabel(ABout);
    label_3->setObjectName(QStringLiteral("label_3"));
    gridLayout->addWidget(label_3, 5, 1, 1, 1);

    verticalSpacer_bottom = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_bottom, 6, 1, 1, 1);

    gridLayout_2->addLayout(gridLayout, 0, 0, 1, 1);

    // Our texts are fixed strings, never markup.
    for (QLabel* text : {label, label_2, label_3}) text->setTextFormat(Qt::PlainText);

    // The texts are set only after the labels are switched to plain text. Setting them in
    // retranslateUi lets a language change set them again without rebuilding the widgets.
    retranslateUi(ABout);
}

void Ui_ABout::retranslateUi(QDialog* ABout) {
    ABout->setWindowTitle(QCoreApplication::translate("ABout", "ABout Vuvaziv", nullptr));
    label_4->setText(QString());
    label->setText(QCoreApplication::translate("ABout", "Vuvaziv 0.25.0302", nullptr));
    // This text is not passed to translate here, because ToolkitLine translates its own pattern
    // before filling in %1 to %3.
    label_2->setText(ToolkitLine());
    label_3->setText(QCoreApplication::translate("ABout", "Copyright (C) 2025 Vedeze. All rights reserved.", nullptr));
}

// QSysInfo::WordSize is the pointer width in bits, so the last field reads 32 or 64.
QString Ui_ABout::ToolkitLine() {
    // The version actually loaded, which may differ from the one built against.
    return QCoreApplication::translate("ABout", "Based on Qt %1 (%2, %3 bit)", nullptr)
        .arg(QString::fromLatin1(qVersion()), Compiler(), QString::number(QSysInfo::WordSize));
}
