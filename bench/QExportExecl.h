#pragma once

#include "SpreadsheetApplication.h"

#include <QObject>
#include <QString>

#include <memory>

// Fills a spreadsheet workbook and saves it as an .xlsx file: Open starts a
// session with a new workbook whose first sheet is current, AddSheet and
// SetCell fill it, Save writes it, Close ends the session. Workbooks are
// written, never read, so Open refuses a path where a file already exists.
// GUI or any single thread; no lock.
class QExportExecl : public QObject {
    Q_OBJECT
public:
    // `factory` makes the session's application (the default makes the
    // in-process one); a factory that gives none makes Open fail.
    explicit QExportExecl(QObject* parent = nullptr, spreadsheet::ApplicationFactory factory = {});
    // Ends an open session, so nothing it held outlives the object.
    ~QExportExecl() override;

    // Starts a session with a new workbook for `path` (nothing is written
    // until Save) and makes its first sheet current. False, with nothing
    // left open, when no application can be had or a file exists at `path`.
    // An open session is closed first.
    bool Open(const QString& path);
    // Adds a sheet named `name` right after the sheet at `position` (counted
    // from 1) and makes it current. Nothing for an invalid or taken name, a
    // position outside 1..count, or no session.
    void AddSheet(const QString& name, int position);
    // Sets a cell of the current sheet; row and column count from 1.
    void SetCell(int row, int column, const QString& text);
    // Writes the workbook to `path` (replacing a file there only once the new
    // one is complete); false on failure or with no session.
    bool Save(const QString& path);
    // Ends the session and drops everything obtained from it; harmless when
    // none is open.
    void Close();

    bool IsOpen() const { return m_application != nullptr; }

private:
    spreadsheet::ApplicationFactory m_factory;
    // The session; the four below point into it and go with it.
    std::unique_ptr<spreadsheet::Application> m_application;
    spreadsheet::Workbooks* m_workbooks = nullptr;
    spreadsheet::Workbook* m_workbook = nullptr;
    spreadsheet::Sheets* m_sheets = nullptr;
    spreadsheet::Sheet* m_sheet = nullptr;
};
