/*
 * Judges each UTF-16 unit against XML's rules, looking at the neighbouring unit to tell a paired
 * surrogate from a lone one.
 */
#include "SpreadsheetXml.h"

namespace spreadsheet {

bool XmlForbidsAt(const QString& text, int i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !text.at(i - 1).isHighSurrogate();
    const ushort u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF;
}

}  // namespace spreadsheet
