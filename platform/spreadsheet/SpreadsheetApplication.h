#pragma once

#include "SpreadsheetWorkbooks.h"

#include <functional>
#include <memory>

namespace spreadsheet {

// The spreadsheet "application": the root the workbooks hang from. It lives
// in this process and shows nothing; deleting it deletes every workbook and
// sheet obtained from it.
class Application {
public:
    Workbooks* GetWorkbooks() { return &m_workbooks; }
    Workbook* ActiveWorkbook() const { return m_workbooks.Active(); }
    // Ends the session; nothing is left running.
    void Quit() {}

private:
    Workbooks m_workbooks;
};

// Makes the application a session starts with; nullptr when none can be had.
using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

}  // namespace spreadsheet
