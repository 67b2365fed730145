#include "QExportExecl.h"

#include <QDir>
#include <QFile>

QExportExecl::QExportExecl(QObject* parent, spreadsheet::ApplicationFactory factory)
    : QObject(parent), m_factory(std::move(factory)) {
    if (!m_factory) m_factory = [] { return std::make_unique<spreadsheet::Application>(); };
}

QExportExecl::~QExportExecl() { Close(); }

bool QExportExecl::Open(const QString& path) {
    Close();
    m_application = m_factory();
    if (!m_application) return false;
    m_workbooks = m_application->GetWorkbooks();
    if (QFile::exists(path)) {
        // Can't be read, and saving an empty workbook over it would lose it.
        m_workbook = m_workbooks->Open(path);
    } else {
        m_workbooks->Add();
        m_workbook = m_application->ActiveWorkbook();
    }
    if (!m_workbook) {
        Close();
        return false;
    }
    m_sheets = &m_workbook->GetSheets();
    m_sheet = m_sheets->Item(1);
    return true;
}

void QExportExecl::AddSheet(const QString& name, int position) {
    if (!m_sheets || !m_sheets->IsValidName(name)) return;
    spreadsheet::Sheet* previous = m_sheets->Item(position);
    if (!previous) return;
    // Added before the sheet at the position, then that sheet moved in front
    // of it: the new sheet ends up right after it.
    m_sheets->Add(previous);
    m_sheet = m_sheets->Item(position);
    m_sheets->Move(previous, m_sheet);
    m_sheets->Rename(m_sheet, name);
}

void QExportExecl::SetCell(int row, int column, const QString& text) {
    if (m_sheet) m_sheet->SetCell(row, column, text);
}

bool QExportExecl::Save(const QString& path) {
    return m_workbook && m_workbook->SaveAs(QDir::toNativeSeparators(path));
}

void QExportExecl::Close() {
    if (!m_application) return;
    m_application->Quit();
    m_sheet = nullptr;
    m_sheets = nullptr;
    m_workbook = nullptr;
    m_workbooks = nullptr;
    m_application.reset();
}
