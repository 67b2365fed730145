#pragma once

#include <QDialog>

class Ui_QLoading;

// A progress dialog with one bar. Any thread may emit UpdateProgress; the
// bar is only touched on the dialog's own (GUI) thread.
class QLoading : public QDialog {
    Q_OBJECT
public:
    explicit QLoading(QWidget* parent = nullptr);
    ~QLoading() override;

    int Progress() const;

signals:
    // Progress in percent; values outside 0..100 are clamped.
    void UpdateProgress(int percent);

public slots:
    void slot_updateprogress(int percent);

private:
    Ui_QLoading* ui;
};
