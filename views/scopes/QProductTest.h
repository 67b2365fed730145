#pragma once

#include "ProductTestForm.h"

#include <QWidget>

// The serial-number window: the first nine bytes of the device record's
// serial number as spaced upper-case hex. GUI thread only.
class QProductTest : public QWidget {
    Q_OBJECT
public:
    explicit QProductTest(QWidget* parent = nullptr);

    // Shows the serial number of the record in AppParams (read just before).
    void ShowSerialNumber();

private:
    ProductTestForm ui;
};
