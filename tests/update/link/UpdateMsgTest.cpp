/*
 * Tests UpdateMsg, its integer helpers, and CFileBuffer. ToJson is expected to write eleven string
 * members in sorted key order, with a serial under MsgID that advances on each call. FromJson is
 * expected to take strings as they are, booleans as "true"/"false" and other values as empty, and
 * to refuse non-objects and empty objects without touching any field. CFileBuffer is checked for
 * creating only new files, writing at offsets, and reading in order.
 */
#include "CFileBuffer.h"
#include "UpdateMsg.h"

#include "JsonText.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(UpdateMsgTest, RequestCarriesElevenSortedKeysAndItsSerial) {
    UpdateMsg request;
    request.MsgType = update_request::kGetWinExe;
    request.softPath = "/srv/setup";
    const std::string first = request.ToJson();
    Json::Value root;
    ASSERT_TRUE(ParseJson(first, root));
    const std::vector<std::string> keys = root.getMemberNames();
    EXPECT_EQ(keys, (std::vector<std::string>{"Msg", "Msg1", "Msg2", "Msg3", "MsgID", "MsgType", "hardPath", "hardVer",
                                              "softPath", "softVer", "updateMask"}));
    for (const std::string& key : keys) {
        ASSERT_TRUE(root[key].isString()) << key;
        // Every member other than the three set ones is an empty string.
        const std::string expected = key == "MsgType" ? "GetWinExe" : key == "softPath" ? "/srv/setup"
                                     : key == "MsgID" ? "0" : "";
        EXPECT_EQ(root[key].asString(), expected) << key;
    }
    // Written in that order, one member per line.
    EXPECT_LT(first.find("\"Msg\""), first.find("\"Msg1\""));
    EXPECT_LT(first.find("\"MsgType\""), first.find("\"hardPath\""));
    ASSERT_TRUE(ParseJson(request.ToJson(), root));
    // A second ToJson on the same request gives the next serial, 1.
    EXPECT_EQ(root["MsgID"].asString(), "1");
}

TEST(UpdateMsgTest, ReadsStringsAndBooleansOnly) {
    UpdateMsg msg;
    ASSERT_TRUE(msg.FromJson(R"({"MsgType": "GetNewestUpdate", "softVer": true, "hardVer": false, "softPath": 12,
        "hardPath": [1], "updateMask": {"a": 1}, "Msg": null, "Msg1": "7", "MsgID": "9"})"));
    EXPECT_EQ(msg.MsgType, "GetNewestUpdate");
    EXPECT_EQ(msg.softVer, "true");
    EXPECT_EQ(msg.hardVer, "false");
    EXPECT_EQ(msg.softPath, "");
    EXPECT_EQ(msg.hardPath, "");
    EXPECT_EQ(msg.updateMask, "");
    EXPECT_EQ(msg.Msg, "");
    EXPECT_EQ(msg.Msg1, "7");
    EXPECT_EQ(msg.Msg3, "");

    // The empty object is refused like malformed text, and the refusal leaves MsgType as it was.
    for (const char* text : {"", "{}", "[\"a\"]", "not json", "{\"MsgType\": "}) {
        UpdateMsg untouched;
        untouched.MsgType = "kept";
        EXPECT_FALSE(untouched.FromJson(text)) << text;
        EXPECT_EQ(untouched.MsgType, "kept");
    }
}

TEST(UpdateMsgTest, StringToInt) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"  42abc", 42}, {"abc", 0}, {"", 0}, {"-17", -17}, {"+5", 5}, {"\t 250", 250}, {"- 5", 0},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(StringToInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(UpdateMsgIntToString(-250), "-250");
}

TEST(CFileBufferTest, WritesOnlyANewPrivateFileAtOffsets) {
    const QString dir = testsupport::HomeDir() + "/tmp/filebuffer";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const std::string path = (dir + "/out.bin").toStdString();
    {
        CFileBuffer file(path, true);
        ASSERT_TRUE(file.IsOpen());
        const unsigned char tail[] = {'x', 'y'};
        const unsigned char head[] = {'a', 'b', 'c'};
        EXPECT_EQ(file.WriteAt(tail, 5, 2), 2);
        // Writing at offset 5 before offset 0 leaves bytes 3 and 4 as zeros, giving the 7-byte
        // "abc\0\0xy" checked below. A negative offset writes nothing.
        EXPECT_EQ(file.WriteAt(head, 0, 3), 3);
        EXPECT_EQ(file.WriteAt(head, -1, 3), 0);
        unsigned char out[4];
        EXPECT_EQ(file.Read(out, 4), 0);
    }
    EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(path)), std::string("abc\0\0xy", 7));
    // Opening for writing fails when the path already exists.
    EXPECT_FALSE(CFileBuffer(path, true).IsOpen()) << "never over an existing file";

    CFileBuffer reader(path, false);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Size(), 7);
    unsigned char out[5];
    EXPECT_EQ(reader.Read(out, 5), 5);
    // The second read returns only the 2 bytes left of the 7, leaving the position at the end.
    EXPECT_EQ(reader.Read(out, 5), 2);
    EXPECT_EQ(reader.Position(), 7);
    EXPECT_EQ(reader.WriteAt(out, 0, 1), 0);
    // A missing file reports size 0.
    EXPECT_EQ(CFileBuffer((dir + "/missing").toStdString(), false).Size(), 0);
}
