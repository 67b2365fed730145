/*
 * Sets up the test process's environment and a few small helpers. IsolateHome makes one temporary
 * folder with home, data, config, cache, runtime and tmp subfolders, points the matching
 * environment variables at them and sends the update address to a loopback port. The folder is
 * kept in a function-local holder, so later calls and HomeDir see the same one. The other helpers
 * read a file whole, count matches and return folder paths fixed at build time.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testsupport {

namespace {
std::unique_ptr<QTemporaryDir>& HomeHolder() {
    // The static holder keeps the temporary folder alive until the process exits, when the
    // QTemporaryDir is destroyed and removes it.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void SetEnv(const char* name, const QString& value) {
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}
}  // namespace

QString IsolateHome() {
    auto& dir = HomeHolder();
    if (dir) return dir->path();
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/sniffer-test-XXXXXX");
    const QString root = dir->path();
    for (const char* sub : {"home", "data", "config", "cache", "runtime", "tmp"}) {
        QDir(root).mkpath(sub);
    }
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetEnv("HOME", root + "/home");
    SetEnv("XDG_DATA_HOME", root + "/data");
    SetEnv("XDG_CONFIG_HOME", root + "/config");
    SetEnv("XDG_CACHE_HOME", root + "/cache");
    SetEnv("XDG_RUNTIME_DIR", root + "/runtime");
    SetEnv("TMPDIR", root + "/tmp");
    // The program's version check goes to a closed loopback port: no test
    // ever reaches the network.
    SetEnv("SNIFFER_UPDATE_URL", QStringLiteral("https://127.0.0.1:1/version_setup.txt"));
    return root;
}

QString HomeDir() {
    auto& dir = HomeHolder();
    return dir ? dir->path() : QString();
}

std::string ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // Each search resumes past the previous match, so matches never overlap: "aa" occurs twice in
    // "aaaa" and once in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

QString BinDir() { return QStringLiteral(SNIFFER_BIN_DIR); }

QString SourceDir() { return QStringLiteral(SNIFFER_SOURCE_DIR); }

}  // namespace testsupport
