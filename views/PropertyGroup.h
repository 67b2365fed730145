#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class PropertyManager;
class PropertyTreeBrowser;
class TreeProperty;

// One titled group of the property pane with its rows, made once. Integer
// rows hold 64-bit values whole; text rows show the record's 8-bit text.
class PropertyGroup {
public:
    PropertyGroup(PropertyManager* manager, PropertyTreeBrowser* browser, const QString& title);

    // Rows are added in display order; the returned index sets them later.
    int AddIntegerRow(const QString& title);
    int AddTextRow(const QString& title);
    void SetInteger(int row, int64_t value);
    void SetText(int row, const std::string& value);

    void AddToBrowser();
    void RemoveFromBrowser();
    TreeProperty* GroupProperty() const { return m_group; }
    const std::vector<TreeProperty*>& Rows() const { return m_rows; }

private:
    PropertyManager* m_manager;
    PropertyTreeBrowser* m_browser;
    TreeProperty* m_group;
    std::vector<TreeProperty*> m_rows;
};
