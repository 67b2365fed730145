#pragma once

#include <QString>

class QDialog;
class QGridLayout;
class QLabel;
class QSpacerItem;

// The About dialog's form: non-owning pointers to what setupUi builds on the
// dialog, which owns them through its layout and children.
class Ui_ABout {
public:
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QSpacerItem* verticalSpacer_top = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label = nullptr;
    QSpacerItem* verticalSpacer_title = nullptr;
    QLabel* label_2 = nullptr;
    QSpacerItem* verticalSpacer_toolkit = nullptr;
    QLabel* label_3 = nullptr;
    QSpacerItem* verticalSpacer_bottom = nullptr;

    void setupUi(QDialog* ABout);
    void retranslateUi(QDialog* ABout);

    // "Based on Qt <version in use> (<compiler>, <n> bit)".
    static QString ToolkitLine();
};
