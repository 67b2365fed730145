#include "CUtil.h"
#include "JsonText.h"
#include "LogFile.h"
#include "ProcessLog.h"
#include "ScopedFifo.h"
#include "SettingsFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace {

using testsupport::LogText;
using testsupport::LogSince;

// A current document of exactly `size` bytes (blanks inside), which loads
// m_dac_value 1234 when it is read.
std::string PaddedDocument(size_t size) {
    const std::string head = R"({"params_ver":20190713,"m_dac_value":1234)";
    return head + std::string(size - head.size() - 1, ' ') + "}";
}

class SettingsFileTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name = "setting.txt") const { return dir_.path().toStdString() + "/" + name; }

    void WriteText(const std::string& text) const {
        std::ofstream(PathOf(), std::ios::binary) << text;
    }

    Json::Value Saved() const {
        Json::Value doc;
        EXPECT_TRUE(ParseJson(testsupport::ReadFile(QString::fromStdString(PathOf())), doc));
        return doc;
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsFileTest, MissingFileWritesTheDefaults) {
    AppParams p;
    SettingsFile s(PathOf(), &p);
    const Json::Value doc = Saved();
    EXPECT_EQ(doc.getMemberNames().size(), 16u);
    EXPECT_EQ(doc["params_ver"].asInt(), 20190713);
    EXPECT_EQ(doc["m_dac_value"].asInt(), 1700);
    EXPECT_EQ(doc["m_window_time"].asInt(), 15);
    EXPECT_EQ(doc["m_min_freq"].asInt(), 110000);
    EXPECT_EQ(doc["m_max_freq"].asInt(), 400000);
    EXPECT_EQ(doc["m_ask_trigger_samples"].asInt(), 2200);
    EXPECT_EQ(doc["savePath"].asString(), CUtil::AppDataPath());
    for (const char* key : {"m_ask_signal_reverse", "m_ask_capture_data", "m_fsk_capture_data", "m_auto_scope",
                            "m_dac_locked", "m_dac_manual", "m_skip_version"}) {
        EXPECT_TRUE(doc[key].isInt() && doc[key].asInt() == 0) << key;
    }
    EXPECT_TRUE(doc["m_Polarity"].isBool() && !doc["m_Polarity"].asBool());
    EXPECT_TRUE(doc["m_b_log_hex"].isBool() && !doc["m_b_log_hex"].asBool());
    // The styled layout: m_Polarity first, savePath last, three-blank indent.
    const std::string text = testsupport::ReadFile(QString::fromStdString(PathOf()));
    EXPECT_EQ(text.rfind("{\n   \"m_Polarity\" : false,\n", 0), 0u) << text;
    EXPECT_NE(text.find("   \"savePath\" : "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(PathOf("setting.txt.tmp"))));
}

// Each row: a file's text, then what the first use leaves in memory.
struct LoadCase {
    const char* name;
    std::string text;
    int params_ver;
    int dac_value;
    int dac_locked;
    int auto_scope;
    bool log_hex;
    bool rewritten;  // the defaults were written over the file
};

TEST_F(SettingsFileTest, LoadingFallsBackAsSpecified) {
    const LoadCase cases[] = {
        {"older layout keeps m_dac_locked", R"({"params_ver":20180101,"m_dac_locked":1,"m_dac_value":5})",
         20190713, 1700, 1, 0, false, true},
        {"current file, m_dac_value a string", R"({"params_ver":20190713,"m_dac_value":"1800"})",
         20190713, 0, 0, 0, false, false},
        {"current file without m_b_log_hex", R"({"params_ver":20190713,"m_dac_value":1900})",
         20190713, 1900, 0, 0, false, false},
        {"m_b_log_hex as integer 1", R"({"params_ver":20190713,"m_b_log_hex":1})", 20190713, 0, 0, 0, false, false},
        {"m_b_log_hex true", R"({"params_ver":20190713,"m_b_log_hex":true})", 20190713, 0, 0, 0, true, false},
        {"only m_auto_scope", R"({"m_auto_scope":1,"params_ver":20190713})", 20190713, 0, 0, 1, false, false},
        {"no JSON", "setting = 1", 20190713, 1700, 0, 0, false, true},
        {"empty file", "", 20190713, 1700, 0, 0, false, true},
        {"top level array", R"([{"params_ver":20190713}])", 20190713, 1700, 0, 0, false, true},
        {"deeply nested", std::string(1001, '[') + std::string(1001, ']'), 20190713, 1700, 0, 0, false, true},
        {"integers written as reals or too large",
         R"({"params_ver":20190713,"m_dac_value":1700.0,"m_dac_locked":1.7e3,"m_auto_scope":3000000000})",
         20190713, 0, 0, 0, false, false},
        {"negative and unknown members", R"({"params_ver":20190713,"m_dac_value":-5,"extra":[1]})",
         20190713, -5, 0, 0, false, false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(c.text);
        AppParams p;
        SettingsFile s(PathOf(), &p);
        EXPECT_EQ(p.params_ver, c.params_ver);
        EXPECT_EQ(p.m_dac_value.load(), c.dac_value);
        EXPECT_EQ(p.m_dac_locked, c.dac_locked);
        EXPECT_EQ(p.m_auto_scope, c.auto_scope);
        EXPECT_EQ(p.m_b_log_hex, c.log_hex);
        const bool rewritten = testsupport::ReadFile(QString::fromStdString(PathOf())) != c.text;
        EXPECT_EQ(rewritten, c.rewritten);
    }
}

TEST_F(SettingsFileTest, SaveRoundTripsEveryMember) {
    AppParams p;
    SettingsFile s(PathOf(), &p);
    p.m_max_freq = 300000;
    p.m_min_freq = 100000;
    p.m_ask_signal_reverse = 1;
    p.m_ask_trigger_samples = 1000;
    p.m_ask_capture_data = 1;
    p.m_fsk_capture_data = 1;
    p.savePath = "/data/caps \xA1\xAA";
    p.m_auto_scope = 1;
    p.m_window_time = 30;
    p.m_dac_value = 2000;
    p.m_dac_locked = 1;
    p.m_dac_manual = 1;
    p.m_skip_version = 20240804;
    p.m_Polarity = true;
    p.m_b_log_hex = true;
    p.m_data_dir = "not saved";
    s.Save();

    AppParams q;
    SettingsFile again(PathOf(), &q);
    EXPECT_EQ(q.ToJson(), p.ToJson());
    EXPECT_EQ(q.m_data_dir, "");
    EXPECT_EQ(again.SaveDir(), "/data/caps \xA1\xAA/");
}

TEST_F(SettingsFileTest, TruncatedOrCorruptFilesNeverBreakLoading) {
    AppParams model;
    model.params_ver = AppParams::kCurrentVersion;
    model.m_dac_value = 2222;
    model.savePath = "/caps";
    const std::string full = model.ToJson();
    // Every cut of a valid file, and the file with one byte spoiled: parsing
    // never throws; a sample of them goes through the whole first use (each
    // rewrite of the defaults is a synced save, so not all of them).
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        for (int spoil = 0; spoil < 2; ++spoil) {
            std::string text = full.substr(0, cut);
            if (spoil && !text.empty()) text[text.size() / 2] = '\x01';
            AppParams parsed;
            parsed.FromJson(text);
            if (cut % 61 != 0 && cut != full.size()) continue;
            WriteText(text);
            AppParams p;
            SettingsFile s(PathOf(), &p);
            // Either the file still held a current layout, or the defaults came.
            ASSERT_EQ(p.params_ver, AppParams::kCurrentVersion) << cut;
            ASSERT_TRUE(p.m_dac_value == 2222 || p.m_dac_value == 1700 || p.m_dac_value == 0) << cut;
        }
    }
}

TEST_F(SettingsFileTest, SaveDirAppendsSlashEvenAfterABackslash) {
    AppParams p;
    SettingsFile s(PathOf(), &p);
    p.savePath = "C:\\captures\\";
    EXPECT_EQ(s.SaveDir(), "C:\\captures\\/");
}

TEST_F(SettingsFileTest, FailedSaveLogsAndKeepsValues) {
    // A regular file where the folder should be: unwritable even for root.
    const std::string blocker = PathOf("blocker");
    std::ofstream(blocker) << "x";
    AppParams p;
    SettingsFile s(blocker + "/setting.txt", &p);  // first use already tries to save
    EXPECT_EQ(p.m_dac_value.load(), 1700);
    const std::string log = testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
    const std::string expected = "Save fail, may be dir is readonly.\r\n";
    const size_t at = log.rfind(expected);  // the process log outlives a repeated test
    ASSERT_NE(at, std::string::npos) << log;
    // The next line is the path, after its time stamp.
    EXPECT_EQ(log.substr(at + expected.size() + 19, blocker.size() + 12), blocker + "/setting.txt");
}

// Only a regular file of at most kMaxFileBytes is read. Anything else under
// the name is a file that can't be read: the first use returns at once with
// the defaults and says so in one log line. A folder, pipe or device stays
// where it is, and a save tells that it can't write; an oversized file is
// replaced by the defaults.
TEST_F(SettingsFileTest, WhatIsNoSettingsFileGivesTheDefaultsAndOneLogLine) {
    enum class Kind { AtTheCap, Folder, Pipe, DeviceLink, OverTheCap };
    const struct {
        const char* name;
        Kind kind;
        const char* why;  // null: the file is read
    } cases[] = {
        {"a file of the largest size read", Kind::AtTheCap, nullptr},
        {"folder", Kind::Folder, "it is a folder"},
        {"named pipe", Kind::Pipe, "it is a named pipe"},
        {"link to /dev/zero", Kind::DeviceLink, "it is a device"},
        {"a file one byte larger", Kind::OverTheCap, "it holds more than 1048576 bytes"},
    };
    const std::string path = PathOf();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testsupport::ScopedFifo> pipe;
        switch (c.kind) {
            case Kind::AtTheCap: WriteText(PaddedDocument(SettingsFile::kMaxFileBytes)); break;
            case Kind::Folder: ASSERT_EQ(0, ::mkdir(path.c_str(), 0700)); break;
            case Kind::Pipe: pipe = std::make_unique<testsupport::ScopedFifo>(path); break;
            case Kind::DeviceLink: ASSERT_EQ(0, ::symlink("/dev/zero", path.c_str())); break;
            case Kind::OverTheCap: WriteText(PaddedDocument(SettingsFile::kMaxFileBytes + 1)); break;
        }
        struct stat before {};
        ASSERT_EQ(0, ::lstat(path.c_str(), &before));

        const size_t mark = LogText().size();
        AppParams p;
        SettingsFile s(path, &p);
        EXPECT_EQ(p.params_ver, AppParams::kCurrentVersion);
        const std::string lines = LogSince(mark);
        if (!c.why) {
            EXPECT_EQ(p.m_dac_value.load(), 1234);
            EXPECT_EQ(lines, "");
        } else {
            EXPECT_EQ(p.m_dac_value.load(), 1700);
            EXPECT_EQ(p.m_window_time, 15);
            ASSERT_EQ(testsupport::Occurrences(lines, "\r\n"), 1) << lines;
            // After the time stamp.
            EXPECT_EQ(lines.substr(19), "Can't read " + path + ": " + c.why + "; the defaults are used.\r\n");
        }
        if (pipe) {
            EXPECT_FALSE(pipe->WasOpened());
        }

        if (c.kind == Kind::OverTheCap) {
            EXPECT_EQ(Saved()["m_dac_value"].asInt(), 1700) << "the defaults replace it";
        } else if (c.kind != Kind::AtTheCap) {
            const size_t saved = LogText().size();
            s.Save();
            const std::string told = LogSince(saved);
            EXPECT_EQ(testsupport::Occurrences(told, "Save fail, may be dir is readonly.\r\n"), 1) << told;
            EXPECT_EQ(testsupport::Occurrences(told, path + "\r\n"), 1) << told;
            struct stat after {};
            ASSERT_EQ(0, ::lstat(path.c_str(), &after));
            EXPECT_EQ(after.st_mode, before.st_mode) << "left as it was";
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(PathOf("setting.txt.tmp"))));

        if (c.kind == Kind::Folder) {
            ::rmdir(path.c_str());
        } else if (pipe) {
            pipe.reset();
        } else {
            ::unlink(path.c_str());
        }
    }
}

// The save's temporary name is this program's own: whatever stands there is
// never written into (through a link to another file, into a pipe, which
// would also hold the save until a reader came) nor moved in place of the
// settings. A folder there fails the save, told as failed saves are.
TEST_F(SettingsFileTest, TheTemporaryNameNeverTakesTheSave) {
    enum class Kind { LinkToAFile, Pipe, Folder };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"link to another file", Kind::LinkToAFile}, {"named pipe", Kind::Pipe}, {"folder", Kind::Folder}};
    const std::string temp = PathOf("setting.txt.tmp");
    const std::string other = PathOf("other.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppParams p;
        SettingsFile s(PathOf(), &p);
        const std::string before = testsupport::ReadFile(QString::fromStdString(PathOf()));
        std::ofstream(other) << "keep";
        int reader = -1;
        switch (c.kind) {
            case Kind::LinkToAFile: ASSERT_EQ(0, ::symlink(other.c_str(), temp.c_str())); break;
            case Kind::Pipe:
                ASSERT_EQ(0, ::mkfifo(temp.c_str(), 0600));
                // Held, so that a save writing into the pipe does not wait:
                // what it wrote would be read here.
                reader = ::open(temp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0);
                break;
            case Kind::Folder: ASSERT_EQ(0, ::mkdir(temp.c_str(), 0700)); break;
        }

        const size_t mark = LogText().size();
        p.m_dac_value = 2345;
        s.Save();
        struct stat info {};
        ASSERT_EQ(0, ::lstat(PathOf().c_str(), &info));
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(other)), "keep");
        if (c.kind == Kind::Folder) {
            EXPECT_EQ(testsupport::Occurrences(LogSince(mark), "Save fail, may be dir is readonly.\r\n"), 1);
            EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(PathOf())), before);
            ::rmdir(temp.c_str());
        } else {
            EXPECT_EQ(LogSince(mark), "");
            EXPECT_EQ(Saved()["m_dac_value"].asInt(), 2345);
            EXPECT_FALSE(QFile::exists(QString::fromStdString(temp)));
        }
        if (reader >= 0) {
            char byte = 0;
            EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing was written into the pipe";
            ::close(reader);
        }
        ::unlink(temp.c_str());
        ::unlink(PathOf().c_str());
    }
}

TEST_F(SettingsFileTest, LimitsAreSafeWhereUsed) {
    AppParams p;
    EXPECT_EQ(p.MinFreqOrDefault(), 110000);
    EXPECT_EQ(p.MaxFreqOrDefault(), 400000);
    // A band is taken only as a whole and only when 0 < min < max.
    const int bands[][4] = {{-3, 250000, 110000, 400000},   {0, 250000, 110000, 400000},
                            {200000, 200000, 110000, 400000}, {300000, 120000, 110000, 400000},
                            {120000, 0, 110000, 400000},     {120000, 250000, 120000, 250000},
                            {1, 2, 1, 2}};
    for (const auto& b : bands) {
        p.m_min_freq = b[0];
        p.m_max_freq = b[1];
        EXPECT_EQ(p.MinFreqOrDefault(), b[2]) << b[0] << ".." << b[1];
        EXPECT_EQ(p.MaxFreqOrDefault(), b[3]) << b[0] << ".." << b[1];
    }
    const int levels[][2] = {{2147483647, 2700}, {-1, 1100}, {0, 1100}, {1099, 1100},
                             {1100, 1100},       {1700, 1700}, {2700, 2700}, {2701, 2700}};
    for (const auto& l : levels) {
        p.m_dac_value = l[0];
        EXPECT_EQ(p.DacValueClamped(), l[1]) << l[0];
    }
    const int windows[][2] = {{0, 15}, {14, 15}, {15, 15}, {42, 42}, {60, 60}, {61, 60}, {-100, 15}};
    for (const auto& w : windows) {
        p.m_window_time = w[0];
        EXPECT_EQ(p.WindowTimeClamped(), w[1]) << w[0];
    }
}

TEST_F(SettingsFileTest, ProcessSettingsLiveInTheAppDataFolder) {
    SettingsFile* s = SettingsFile::Instance();
    EXPECT_EQ(s->Path(), CUtil::AppDataPath() + "/setting.txt");
    EXPECT_EQ(s->params, AppParams::Instance());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(s->Path())));
    EXPECT_EQ(SettingsFile::IntToString(-7), "-7");
    EXPECT_EQ(SettingsFile::FormatMicroseconds(3723000004LL), "01:02:03.000004");
    SettingsFile::Release();
    AppParams::Release();
}

}  // namespace
