#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Files that only this user may see: secrets we read and downloads we write
// before running them.

// Reads a regular file that belongs to this user and that nobody else may
// read or write (no group or other permission bits), not through a symbolic
// link, of at most `maxBytes`. False (and `out` empty) otherwise; a pipe
// under the name is refused without being opened.
bool ReadOwnerOnlyFile(const std::string& path, std::size_t maxBytes, std::string& out);

// Makes a new folder with mode 0700 under `parent`; its path, or empty.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);

// Creates `path` for writing: only when nothing of that name exists yet
// (never through a link), mode 0600. Null when it can't.
std::FILE* CreateNewPrivateFile(const std::string& path);
