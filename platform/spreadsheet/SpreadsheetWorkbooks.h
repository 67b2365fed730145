#pragma once

#include "SpreadsheetWorkbook.h"

#include <QString>

#include <memory>
#include <vector>

namespace spreadsheet {

// The workbooks an application holds. Workbooks are written, never read:
// opening an existing file is refused so that saving cannot replace the
// user's workbook with an empty one.
class Workbooks {
public:
    // A new workbook, which becomes the active one.
    Workbook* Add();
    // Reading workbook files is not supported: always nullptr.
    Workbook* Open(const QString& path);
    // The workbook added last; nullptr before any.
    Workbook* Active() const { return m_books.empty() ? nullptr : m_books.back().get(); }

private:
    std::vector<std::unique_ptr<Workbook>> m_books;
};

}  // namespace spreadsheet
