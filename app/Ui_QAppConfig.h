#pragma once

class PropertyTreeBrowser;
class QGridLayout;
class QPushButton;
class QSpacerItem;
class QWidget;

// The settings window's form: non-owning pointers to what setupUi builds on
// the window, which owns them through its layout and children.
class Ui_QAppConfig {
public:
    QGridLayout* gridLayout = nullptr;
    PropertyTreeBrowser* qttreepropertybrowser = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* pushButton_save = nullptr;
    QPushButton* pushButton_cancle = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;

    void setupUi(QWidget* QAppConfig);
    void retranslateUi(QWidget* QAppConfig);
};
