/*
 * Hangs one titled group property, made through the manager, with its rows beneath it; rows are
 * addressed by their position in m_rows, which the adders return and the setters take. Adding or
 * removing the group on the browser moves it whole, and its rows keep their values meanwhile.
 */
#include "PropertyGroup.h"

#include "PropertyManager.h"
#include "PropertyTreeBrowser.h"
#include "SystemText.h"

PropertyGroup::PropertyGroup(PropertyManager* manager, PropertyTreeBrowser* browser,
                             const QString& title)
    : m_manager(manager), m_browser(browser), m_group(manager->AddGroup(title)) {}

int PropertyGroup::AddIntegerRow(const QString& title) {
    TreeProperty* p = m_manager->AddInteger(title);
    m_manager->AddSubProperty(m_group, p);
    m_rows.push_back(p);
    return int(m_rows.size()) - 1;
}

int PropertyGroup::AddTextRow(const QString& title) {
    TreeProperty* p = m_manager->AddText(title);
    m_manager->AddSubProperty(m_group, p);
    m_rows.push_back(p);
    return int(m_rows.size()) - 1;
}

void PropertyGroup::SetInteger(int row, int64_t value) {
    m_manager->SetInteger(m_rows.at(size_t(row)), value);
}

// Text goes through SystemTextToQString; a row outside m_rows, negative included, makes at() throw
// std::out_of_range.
void PropertyGroup::SetText(int row, const std::string& value) {
    m_manager->SetText(m_rows.at(size_t(row)), SystemTextToQString(value));
}

void PropertyGroup::AddToBrowser() {
    m_browser->AddProperty(m_group);
}

void PropertyGroup::RemoveFromBrowser() {
    m_browser->RemoveProperty(m_group);
}
