#pragma once

// The process log as tests read it. It outlives a test, so a test reads
// what was written since a mark it took.

#include "LogFile.h"
#include "TestSupport.h"

#include <cstddef>
#include <string>

namespace testsupport {

// The whole process log so far (empty before it has a file).
inline std::string LogText() {
    const std::string path = LogFile::Instance()->Path();
    return path.empty() ? std::string() : ReadFile(QString::fromStdString(path));
}

// Log lines written since `mark` (a length of LogText()).
inline std::string LogSince(size_t mark) {
    const std::string text = LogText();
    return mark < text.size() ? text.substr(mark) : std::string();
}

}  // namespace testsupport
