/*
 * Checks the line log: its folder and file are made only at the first line, with the name taken
 * from the clock it is given. Each line is a 19-character stamp, then the text, then CRLF. Logs
 * opened in the same second get numbered names, and Printf cuts its text to 199 characters. A
 * folder that can't be made drops lines until it can be. Lines written from several threads stay
 * whole, and the process-wide log also takes the device link's lines.
 */
#include "LinkLog.h"
#include "LogFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

std::time_t At(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    // The month is given from 1 but tm_mon counts from 0.
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(LogFileTest, FirstLineCreatesFolderAndFile) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/Vuvaziv";
    const std::time_t t = At(2024, 5, 6, 7, 8, 9);
    // The injected clock fixes both the file name and every stamp. Path stays empty until the
    // first write.
    LogFile log(folder, [t] { return t; });
    EXPECT_EQ(log.Path(), "");
    log.Write("action Connect");
    log.Printf("DevStop %d", 3);
    EXPECT_EQ(log.Path(), folder + "/log_2024-05-06 07-08-09.txt");
    EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(log.Path())),
              "2024-05-06 07-08-09action Connect\r\n2024-05-06 07-08-09DevStop 3\r\n");
}

// Two programs started within one second get the same stamp: the second
// must not empty the first one's log, and each keeps its own lines.
TEST(LogFileTest, LogsOpenedInTheSameSecondKeepTheirLines) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::time_t t = At(2024, 5, 6, 7, 8, 9);
    LogFile first(folder, [t] { return t; });
    first.Write("first program");
    // Same second as the first log, so this one gets the _2 suffix and the third gets _3 instead
    // of reusing and emptying an existing file.
    LogFile second(folder, [t] { return t; });
    second.Write("second program");
    LogFile third(folder, [t] { return t; });
    third.Write("third program");
    // Written after the others opened, to show that the first file was neither emptied nor taken
    // over.
    first.Write("first again");
    EXPECT_EQ(first.Path(), folder + "/log_2024-05-06 07-08-09.txt");
    EXPECT_EQ(second.Path(), folder + "/log_2024-05-06 07-08-09_2.txt");
    EXPECT_EQ(third.Path(), folder + "/log_2024-05-06 07-08-09_3.txt");
    EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(first.Path())),
              "2024-05-06 07-08-09first program\r\n2024-05-06 07-08-09first again\r\n");
    EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(second.Path())),
              "2024-05-06 07-08-09second program\r\n");
    EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(third.Path())),
              "2024-05-06 07-08-09third program\r\n");
}

TEST(LogFileTest, PrintfCutsTo199Characters) {
    QTemporaryDir dir;
    LogFile log(dir.path().toStdString());
    const std::string long250(250, 'q');
    const std::string returned = log.Printf("%s", long250.c_str());
    EXPECT_EQ(returned, std::string(199, 'q'));
    const std::string text = testsupport::ReadFile(QString::fromStdString(log.Path()));
    // The 19-byte stamp, 199 characters of text and 2 for CRLF make 220 bytes.
    EXPECT_EQ(text.size(), 19 + 199 + 2u);
}

TEST(LogFileTest, UnwritableFolderDropsLinesAndRetries) {
    QTemporaryDir dir;
    const QString blocker = dir.path() + "/blocked";
    {
        QFile f(blocker);
        // A plain file where the folder must go makes creating the folder fail.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // a file where the folder should be
    }
    LogFile log(blocker.toStdString() + "/Vuvaziv");
    log.Write("lost");
    EXPECT_EQ(log.Path(), "");
    ASSERT_TRUE(QFile::remove(blocker));
    // Once the blocker is gone, the next write makes the folder and file; the dropped line is not
    // written later.
    log.Write("kept");
    ASSERT_NE(log.Path(), "");
    const std::string text = testsupport::ReadFile(QString::fromStdString(log.Path()));
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("kept\r\n"), std::string::npos);
}

TEST(LogFileTest, LinesFromManyThreadsStayWhole) {
    QTemporaryDir dir;
    LogFile log(dir.path().toStdString());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 100; ++i) log.Write(std::string(60, static_cast<char>('a' + t)));
        });
    }
    for (auto& th : threads) th.join();
    const std::string text = testsupport::ReadFile(QString::fromStdString(log.Path()));
    const size_t lineLength = 19 + 60 + 2;
    // 4 threads × 100 lines of 81 bytes each. Stepping by 81 and finding one repeated letter per
    // body shows no two writes were interleaved.
    ASSERT_EQ(text.size(), 400 * lineLength);
    for (size_t at = 0; at < text.size(); at += lineLength) {
        const std::string body = text.substr(at + 19, 62);
        ASSERT_EQ(body, std::string(60, body[0]) + "\r\n") << at;
    }
}

TEST(LogFileTest, ProcessLogLivesUnderTheAppDataFolderAndTakesDeviceLinkLines) {
    // Routes LinkLog lines into the process log until SetLinkLogSink(nullptr) detaches it, after
    // which lines are dropped.
    LogFile::AttachDeviceLink();
    LinkLog("serial port test line");
    SetLinkLogSink(nullptr);
    LinkLog("not logged");
    const QString path = QString::fromStdString(LogFile::Instance()->Path());
    // The process log sits in a Vuvaziv folder inside the data folder.
    EXPECT_TRUE(path.startsWith(testsupport::HomeDir() + "/data/Vuvaziv/Vuvaziv/log_")) << path.toStdString();
    const std::string text = testsupport::ReadFile(path);
    EXPECT_NE(text.find("serial port test line\r\n"), std::string::npos);
    EXPECT_EQ(text.find("not logged"), std::string::npos);
}

}  // namespace
