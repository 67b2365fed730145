#pragma once

#include <QString>

#include <string>

namespace testsupport {

// Points HOME, the XDG folders and TMPDIR at a fresh private folder, so no
// test ever reads or writes the user's real settings, logs or captures, and
// the update address (SNIFFER_UPDATE_URL) at a closed loopback port.
// Both test mains call it before any test runs; returns the folder.
QString IsolateHome();

// The private folder IsolateHome() made (empty before it ran).
QString HomeDir();

// Reads a whole file as bytes; empty when it can't be read.
std::string ReadFile(const QString& path);

// How often `part` occurs in `text` (a line in a log, say), not overlapping.
int Occurrences(const std::string& text, const std::string& part);

// Folder of the built programs (Vuvaziv, ZerirovEdaviz, sniffer-sim).
QString BinDir();

// Root of the source tree (for test data such as the captures).
QString SourceDir();

}  // namespace testsupport
