/*
 * Checks the private-file helpers. ReadOwnerOnlyFile reads a small regular file only when its
 * owner alone may read it. MakePrivateFolder makes a new, distinctly named folder that only its
 * owner can enter. CreateNewPrivateFile creates a file only when nothing, not even a link, is at
 * the path. Each test starts from a freshly emptied folder under the test home directory.
 */
#include "PrivateFile.h"

#include "ScopedFifo.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Folder() {
    const QString dir = testsupport::HomeDir() + "/tmp/private-file-test";
    // Removing the folder first means a test sees none of the files an earlier run left.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir.toStdString();
}

void Write(const std::string& path, const char* text, QFile::Permissions permissions) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    file.setPermissions(permissions);
}

}  // namespace

TEST(PrivateFileTest, OnlyOwnerOnlyRegularFilesAreRead) {
    const std::string dir = Folder();
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    Write(dir + "/secret", "hush", owner);
    Write(dir + "/shared", "hush", owner | QFile::ReadGroup);
    Write(dir + "/big", "0123456789", owner);
    QFile::link(QString::fromStdString(dir + "/secret"), QString::fromStdString(dir + "/link"));
    QDir().mkpath(QString::fromStdString(dir + "/folder"));
    QFile::link("/dev/zero", QString::fromStdString(dir + "/device"));
    // A pipe is this user's alone too, and would hold the read until a writer
    // came: it must not even be opened.
    testsupport::ScopedFifo pipe(dir + "/pipe");
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"secret", true}, {"shared", false}, {"big", false},    {"link", false},  {"missing", false},
                 {"", false},      {"folder", false}, {"device", false}, {"pipe", false}};
    for (const auto& c : cases) {
        std::string out = "stale";
        // The size limit is 8 bytes, so the 10-byte file fails while the 4-byte one passes. A link
        // to the good file fails too.
        EXPECT_EQ(ReadOwnerOnlyFile(dir + "/" + c.name, 8, out), c.ok) << c.name;
        // On failure the output is emptied, not left holding its old value.
        EXPECT_EQ(out, c.ok ? "hush" : "") << c.name;
    }
    EXPECT_FALSE(pipe.WasOpened());
}

TEST(PrivateFileTest, NewFilesAndFoldersAreOursAlone) {
    const std::string dir = Folder();
    const std::string folder = MakePrivateFolder(dir, "download-");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Two calls with the same prefix give two different folders, and a missing parent gives an
    // empty path.
    EXPECT_NE(MakePrivateFolder(dir, "download-"), folder);
    EXPECT_EQ(MakePrivateFolder(dir + "/missing", "x-"), "");

    const std::string path = folder + "/setup.exe";
    std::FILE* file = CreateNewPrivateFile(path);
    ASSERT_NE(file, nullptr);
    std::fputs("bytes", file);
    std::fclose(file);
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner);
    // Never over something that is already there, file or link.
    EXPECT_EQ(CreateNewPrivateFile(path), nullptr);
    QFile::link(QString::fromStdString(dir + "/elsewhere"), QString::fromStdString(folder + "/link"));
    EXPECT_EQ(CreateNewPrivateFile(folder + "/link"), nullptr);
    // The dangling link's target must not have been created through it.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/elsewhere")));
}
