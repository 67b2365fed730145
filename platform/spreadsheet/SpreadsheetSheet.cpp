/*
 * Stores one cell's text in a sheet, keyed by its 1-based row and column.
 */
#include "SpreadsheetSheet.h"

namespace spreadsheet {

void Sheet::SetCell(int row, int column, const QString& text) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return;
    m_cells[{row, column}] = text;
}

}  // namespace spreadsheet
