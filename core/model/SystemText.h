#pragma once

#include <QString>

#include <string>

// The system's event and packet texts are 8-bit strings: ASCII, but the em
// dash of the data-stream texts is stored as the two bytes A1 AA. Every
// QString made of such a text goes through here.

// A1 AA becomes U+2014; valid UTF-8 sequences are decoded as such; any other
// byte becomes U+FFFD. Never reads past the string.
QString SystemTextToQString(const std::string& text);

// The length of the longest beginning of text of at most maxBytes bytes
// that ends between two characters as SystemTextToQString reads them: no
// UTF-8 sequence and no em dash is cut in two.
size_t SystemTextCut(const std::string& text, size_t maxBytes);

// The reverse, for texts that go back into 8-bit fields: U+2014 becomes
// A1 AA, everything else UTF-8.
std::string QStringToSystemText(const QString& text);
