#include "JsonText.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonTextTest, StyledLayoutSortedIndentedWithFinalNewline) {
    Json::Value doc(Json::objectValue);
    doc["savePath"] = "/tmp/x";
    doc["m_Polarity"] = false;
    doc["params_ver"] = 20190713;
    doc["list"].append(1);
    EXPECT_EQ(StyledJson(doc),
              "{\n"
              "   \"list\" : [ 1 ],\n"
              "   \"m_Polarity\" : false,\n"
              "   \"params_ver\" : 20190713,\n"
              "   \"savePath\" : \"/tmp/x\"\n"
              "}\n");
}

TEST(JsonTextTest, EightBitTextsAndNumbersSurviveARoundTrip) {
    // The GBK em dash and invalid UTF-8 are kept as raw bytes, not escaped.
    const std::string dash("data \xA1\xAA stream \xFF", 16);
    Json::Value doc(Json::objectValue);
    doc["text"] = dash;
    doc["utf8"] = "\xC3\xA9";
    doc["tenth"] = 0.1;
    doc["third"] = 1.0 / 3.0;
    const std::string text = StyledJson(doc);
    EXPECT_NE(text.find(dash), std::string::npos);
    EXPECT_NE(text.find("\"utf8\" : \"\xC3\xA9\""), std::string::npos);
    EXPECT_EQ(text.find("\\u"), std::string::npos);
    EXPECT_NE(text.find("\"tenth\" : 0.1,"), std::string::npos) << text;  // 16 significant digits, not 17
    EXPECT_NE(text.find("\"third\" : 0.3333333333333333"), std::string::npos) << text;

    Json::Value back;
    ASSERT_TRUE(ParseJson(text, back));
    EXPECT_EQ(back["text"].asString(), dash);
    EXPECT_EQ(back["tenth"].asDouble(), 0.1);
}

TEST(JsonTextTest, ParseNeverThrows) {
    Json::Value out;
    std::string errors;
    EXPECT_FALSE(ParseJson("{ \"a\" : ", out, &errors));
    EXPECT_TRUE(out.isNull());
    EXPECT_FALSE(errors.empty());
    EXPECT_FALSE(ParseJson("not json", out));
    EXPECT_FALSE(ParseJson(nullptr, 3, out));

    // Deep nesting makes the parser give up by throwing: caught, "does not parse".
    const std::string deep = std::string(1001, '[') + std::string(1001, ']');
    EXPECT_FALSE(ParseJson(deep, out, &errors));
    EXPECT_TRUE(out.isNull());

    // Exactly the given bytes: the text behind the length is not read.
    const char text[] = "{\"a\":1}garbage";
    ASSERT_TRUE(ParseJson(text, 7, out));
    EXPECT_EQ(out["a"].asInt(), 1);
}

}  // namespace
