#pragma once

#include "DeviceInfo.h"
#include "ui_QInfo.h"

#include <QWidget>

// A form with the text fields of a device-information record, one labelled
// line edit each, and an OK button that closes it. Nothing in the program
// opens it yet; it stands ready for showing a record.
class QInfo : public QWidget {
    Q_OBJECT
public:
    explicit QInfo(QWidget* parent = nullptr);
    ~QInfo() override;

    // Fills the fields from a record: its texts, and the serial number's
    // nine bytes as upper-case hex pairs.
    void ShowRecord(const DeviceInfo& record);

private:
    Ui_QInfo m_ui;
};
