/*
 * Pins down how Json tags text, reads and writes JSON, and answers lookups by dotted path. Values
 * come from a constructor, from Json::parse or from add, and are looked at through operator[],
 * getList, getObjects, toString and getStrType. Lookups and parsing are expected to answer with
 * values instead of exceptions: a missing member reads as empty text, and text that is not JSON
 * comes back unchanged.
 */
#include "repository/json.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <libcmis/exception.hxx>
#include <libcmis/property-type.hxx>
#include <libcmis/property.hxx>

namespace vesko {
namespace {

struct DetectionCase {
  const char* text;
  const char* type;
};

TEST(JsonTest, DetectsTheTypeOfPlainText) {
  // The rows sit on the borders between tags. 2147483647 is the largest 32-bit signed integer; one
  // more is text and does not fall back to json_double. 017 is accepted as octal, so 08, which has
  // no octal reading, is text. A leading blank is tolerated, a trailing one is not. 0 and 1 would
  // pass as integers too, so the bool check has to win. Doubles that overflow or underflow are
  // text, and a date needs a full time after the T.
  const DetectionCase cases[] = {
      {"", "json_string"},
      {"2", "json_int"},
      {"-17", "json_int"},
      {" 12", "json_int"},
      {"0x1F", "json_int"},
      {"017", "json_int"},
      {"2147483647", "json_int"},
      {"-2147483648", "json_int"},
      {"2147483648", "json_string"},
      {"12 ", "json_string"},
      {"08", "json_string"},
      {"1", "json_bool"},
      {"0", "json_bool"},
      {"true", "json_bool"},
      {"false", "json_bool"},
      {"True", "json_string"},
      {"1.5", "json_double"},
      {"-0.25e3", "json_double"},
      {"1.2.3", "json_string"},
      {".", "json_string"},
      {"1.0e999", "json_string"},
      {"1.0e-999", "json_string"},
      {"2014-05-12T10:20:30.000Z", "json_datetime"},
      {"20140512T102030", "json_datetime"},
      {"2014-05-12T10:20:30+02:00", "json_datetime"},
      {"2014-05-12T10:20:30-0530", "json_datetime"},
      {"2014-05-12T10:20:30+2x:00", "json_string"},
      {"2014-05-12", "json_string"},
      {"2014-05-12T", "json_string"},
      {"2014-13-12T10:20:30", "json_string"},
      {"2014-05-12T25:20:30", "json_string"},
      {"Tuesday", "json_string"},
      {"hello", "json_string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Json(c.text).getStrType(), c.type) << "text '" << c.text << "'";
    // The member is a quoted JSON string in each row, so "2" must still give json_int: the
    // characters decide, not the quotes. The text is inserted unescaped, so a row with a quote or
    // backslash would need escaping first.
    EXPECT_EQ(Json::parse(std::string("{\"v\":\"") + c.text + "\"}")["v"].getStrType(), c.type)
        << "member '" << c.text << "'";
  }
}

TEST(JsonTest, ParsesObjectsAndReachesMembersByPath) {
  const Json reply = Json::parse(R"({"ret":0,"data":{"orgmember":{"orgUserName":"jdoe"}},)"
                                 R"("n":null,"list":[{"id":"S1"},{"id":"S2"}]})");
  // A parsed object is tagged json_string, unlike a default-constructed value, so the tag does not
  // tell whether there are members.
  EXPECT_EQ(reply.getStrType(), "json_string");
  EXPECT_EQ(reply["ret"].toString(), "0");
  EXPECT_EQ(reply["data.orgmember.orgUserName"].toString(), "jdoe");
  // JSON null reads as the word null, which keeps it apart from a missing member, read as empty
  // text.
  EXPECT_EQ(reply["n"].toString(), "null");

  const Json missing = reply["data.nothing"];
  EXPECT_EQ(missing.toString(), "");
  EXPECT_EQ(missing.getStrType(), "json_string");

  const std::vector<Json> list = reply["list"].getList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"].toString(), "S1");
  EXPECT_EQ(list[1]["id"].toString(), "S2");
  EXPECT_EQ(list[1].getStrType(), "json_string");
}

TEST(JsonTest, EmptyObjectAndScalarsReadAsPlainText) {
  const Json empty = Json::parse("{}");
  EXPECT_EQ(empty.toString(), "");
  EXPECT_EQ(empty.getStrType(), "json_string");

  const Json word = Json::parse("forbidden");
  EXPECT_EQ(word.toString(), "forbidden");
  EXPECT_EQ(word["ret"].toString(), "");
  EXPECT_TRUE(word.getList().empty());

  // An object that is cut short gives back its whole text, not the part that could be read.
  EXPECT_EQ(Json::parse("{\"ret\":").toString(), "{\"ret\":");
  EXPECT_EQ(Json(nullptr).toString(), "");
}

// `depth` arrays, one inside the other, around `inner`.
std::string NestedArrays(int depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonTest, NestingTooDeepIsRefusedAsBadText) {
  // 200 KB of brackets from a server: refused, not read into the stack's depth.
  for (const std::string& text : {NestedArrays(100000), std::string(200000, '['), [] {
                                    // Nests objects instead of arrays, so the depth limit has to
                                    // count braces as well as brackets.
                                    std::string members;
                                    for (int i = 0; i < 40000; ++i) members += "{\"a\":";
                                    return members + "1" + std::string(40000, '}');
                                  }()}) {
    const Json value = Json::parse(text);
    EXPECT_EQ(value.toString(), text);
    EXPECT_EQ(value.getStrType(), "json_string");
    EXPECT_TRUE(value.getList().empty());
  }

  // Up to the limit the text is read; brackets inside strings do not count.
  const Json deepest = Json::parse("{\"v\":" + NestedArrays(63) + "}");
  // The outer object counts as a level: 63 arrays make 64 levels and are read, 64 arrays make 65
  // and the whole text is refused.
  EXPECT_EQ(deepest["v"].getList().size(), 1u);
  EXPECT_EQ(Json::parse("{\"v\":" + NestedArrays(64) + "}").toString(), "{\"v\":" + NestedArrays(64) + "}");
  // The escaped quote must not end the string early, or the 500 braces after it would count as
  // nesting.
  const std::string quoted = std::string(500, '[') + "\\\"" + std::string(500, '{');
  EXPECT_EQ(Json::parse("{\"v\":\"" + quoted + "\"}")["v"].toString(),
            std::string(500, '[') + "\"" + std::string(500, '{'));
}

TEST(JsonTest, TheEmptyValueIsAnObjectAndKeepsItsTagWhenFilled) {
  Json map;
  EXPECT_EQ(map.getStrType(), "json_object");
  EXPECT_EQ(map.toString(), "");
  map.add("S1", Json("Contracts"));
  map.add("S2", Json("Legal"));
  EXPECT_EQ(map.getStrType(), "json_object");

  const Json reread = Json::parse(map.toString());
  EXPECT_EQ(reread["S1"].toString(), "Contracts");
  EXPECT_EQ(reread["S2"].toString(), "Legal");
}

TEST(JsonTest, AddCreatesPathsAndKeepsRepeatedKeys) {
  Json nested;
  nested.add("a.b", Json("x"));
  EXPECT_EQ(nested.toString(), "{\n    \"a\": {\n        \"b\": \"x\"\n    }\n}\n");

  Json twice;
  twice.add("k", Json("first"));
  twice.add("k", Json("second"));
  EXPECT_EQ(twice.toString(), "{\n    \"k\": \"first\",\n    \"k\": \"second\"\n}\n");
  // add appends a repeated key instead of overwriting it, while getObjects holds one entry per
  // key, the first.
  const auto objects = twice.getObjects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects.at("k").toString(), "first");

  Json array;
  array.add(Json("p"));
  array.add(Json("q"));
  EXPECT_EQ(array.getList().size(), 2u);
  EXPECT_EQ(array["k"].toString(), "");
}

TEST(JsonTest, AValueWithTextAndMembersPrintsItsText) {
  Json both("label");
  both.add("child", Json("c"));
  EXPECT_EQ(both.toString(), "label");
  EXPECT_EQ(both["child"].toString(), "c");
}

TEST(JsonTest, EscapesTextWhenWritingAndReadsItBack) {
  Json map;
  map.add("id", Json("a \"quoted\" \\ name/\n"));
  map.add("S2", Json("Verträge \xE2\x80\x93 Zürich"));
  const Json reread = Json::parse(map.toString());
  EXPECT_EQ(reread["id"].toString(), "a \"quoted\" \\ name/\n");
  EXPECT_EQ(reread["S2"].toString(), "Verträge \xE2\x80\x93 Zürich");
}

TEST(JsonTest, CopiesAreIndependent) {
  Json original;
  original.add("a", Json("1"));
  Json copy = original;
  copy.add("b", Json("2"));
  // Self-assignment must not lose the content, which the lookups below still expect.
  copy = copy;
  EXPECT_EQ(original["b"].toString(), "");
  EXPECT_EQ(copy["a"].toString(), "1");
  EXPECT_EQ(copy["b"].toString(), "2");
}

TEST(JsonTest, AValueFromAPropertyHoldsItsTextAsAnObject) {
  auto propertyType = boost::make_shared<libcmis::PropertyType>();
  propertyType->setId("cmis:description");
  propertyType->setType(libcmis::PropertyType::String);
  auto property = boost::make_shared<libcmis::Property>(propertyType, std::vector<std::string>{"2"});
  const Json value(property);
  EXPECT_EQ(value.toString(), "2");
  // The same text given to the text constructor would be json_int; a value made from a property
  // skips that detection.
  EXPECT_EQ(value.getStrType(), "json_object");
}

}  // namespace
}  // namespace vesko
