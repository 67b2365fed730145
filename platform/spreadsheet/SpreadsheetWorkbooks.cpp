/*
 * Creates workbooks owned by the list, the last one added being active; opening is refused.
 */
#include "SpreadsheetWorkbooks.h"

namespace spreadsheet {

Workbook* Workbooks::Add() {
    m_books.push_back(std::make_unique<Workbook>());
    return m_books.back().get();
}

Workbook* Workbooks::Open(const QString&) { return nullptr; }

}  // namespace spreadsheet
