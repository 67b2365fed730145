#pragma once

#include <QString>

#include <map>
#include <utility>

namespace spreadsheet {

// One worksheet held in memory: its name and its text cells. Rows and
// columns count from 1, as spreadsheet users count them.
class Sheet {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    using Cells = std::map<std::pair<int, int>, QString>;

    explicit Sheet(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }
    // Sets a cell's text; cells outside the sheet's size are ignored.
    void SetCell(int row, int column, const QString& text);
    const Cells& AllCells() const { return m_cells; }

private:
    friend class Sheets;  // names are checked against the sibling sheets
    QString m_name;
    Cells m_cells;
};

}  // namespace spreadsheet
