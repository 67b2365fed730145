#pragma once

#include "SpreadsheetSheet.h"

#include <QString>

#include <memory>
#include <vector>

namespace spreadsheet {

// A workbook's sheets in tab order. Positions count from 1.
class Sheets {
public:
    int Count() const { return static_cast<int>(m_sheets.size()); }
    // The sheet at `position`; nullptr outside 1..Count().
    Sheet* Item(int position) const;
    // 1-based position of `sheet`; 0 when it is not one of these.
    int PositionOf(const Sheet* sheet) const;
    // Adds a sheet with a free default name ("Sheet<n>") before `before`,
    // or last when `before` is not one of these; returns it.
    Sheet* Add(const Sheet* before);
    // Moves `sheet` to just before `before`; nothing when either is not one
    // of these.
    void Move(const Sheet* sheet, const Sheet* before);
    // Renames `sheet`; false (and unchanged) for a name IsValidName refuses.
    bool Rename(Sheet* sheet, const QString& name);
    // A name a workbook file accepts for `sheet`: 1 to 31 characters, no control
    // character, no other character XML forbids (U+FFFE, U+FFFF, a lone
    // surrogate) and none of [ ] : * ? / \, not starting or ending with an apostrophe, not
    // "History", and no other sheet's name in any letter case.
    bool IsValidName(const QString& name, const Sheet* sheet = nullptr) const;

private:
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

}  // namespace spreadsheet
