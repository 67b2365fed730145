#pragma once

#include "SpreadsheetSheets.h"

#include <QString>

namespace spreadsheet {

// A workbook held in memory; written as an .xlsx file only by SaveAs.
// A new workbook has one sheet, "Sheet1".
class Workbook {
public:
    Workbook();

    Sheets& GetSheets() { return m_sheets; }
    const Sheets& GetSheets() const { return m_sheets; }
    // Writes the workbook to a temporary file beside `path` and renames it
    // over `path`, so a failed save leaves an existing file as it was. False
    // when the folder can't be written, a cell can't be stored (a text
    // beyond 32767 characters, counting the 6 more each "_xHHHH" in a text
    // takes to stay as written) or the rename fails.
    bool SaveAs(const QString& path) const;

private:
    Sheets m_sheets;
};

}  // namespace spreadsheet
