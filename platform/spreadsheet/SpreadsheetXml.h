#pragma once

#include <QString>

namespace spreadsheet {

// Whether the UTF-16 unit at `i` (0 <= i < text.size()) is, or is half of, a
// character XML 1.0 does not allow in a document: a control character other
// than tab, line feed and carriage return, U+FFFE, U+FFFF, or a surrogate
// that is not half of a pair. A workbook file is XML, so none of these may
// reach it raw.
bool XmlForbidsAt(const QString& text, int i);

}  // namespace spreadsheet
