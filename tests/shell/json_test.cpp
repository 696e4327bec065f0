/*
 * Tests the JSON reader and writer through ParseJson, WriteJson, FindMember, JsonInteger and
 * AddMember. Texts are parsed and written back to show that a round trip keeps spelling, member
 * order and number form. Malformed texts must fail with a message that names the column, or the
 * line and column, of the fault, and never echoes what was read. Fixed limits on nesting depth and
 * on the total count of values are probed exactly at their edges.
 */
#include "shell/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaultara::app {
namespace {

TEST(JsonTest, ValuesReadBackAsWritten) {
  // Each text is already in the form the writer produces, with a space after ':' and ',' and
  // members in their given order, so parse-then-write must give it back byte for byte. The last
  // two are the uint64 maximum and the int64 minimum.
  const std::vector<std::string> texts = {
      "null",
      "true",
      "[]",
      "{}",
      "-12",
      "3.25e-07",
      "0",
      "0.1",
      "\"a \\\"quoted\\\" \\\\ text\\n\\ttab \\u0001\"",
      "{\"b\": [1, 2, {\"b\": false}], \"c\": \"Zo\xC3\xAB\", \"a\": null}",
      "18446744073709551615",
      "-9223372036854775808",
  };
  for (const std::string& text : texts) {
    std::string error;
    const std::optional<Json> value = ParseJson(text, &error);
    ASSERT_TRUE(value.has_value()) << text << ": " << error;
    EXPECT_EQ(WriteJson(*value), text);
  }
}

TEST(JsonTest, EscapesAndNumbers) {
  std::string error;
  auto value = ParseJson(" {\"x\" : \"\\u00e9\\ud83d\\ude00\\/\" , \"n\":1E3,\"r\":0.5} ", &error);
  ASSERT_TRUE(value.has_value()) << error;
  EXPECT_EQ(FindMember(*value, "x")->get<std::string>(), "\xC3\xA9\xF0\x9F\x98\x80/");
  EXPECT_EQ(JsonInteger(*FindMember(*value, "n")), 1000);
  EXPECT_FALSE(JsonInteger(*FindMember(*value, "r")).has_value());
  EXPECT_EQ(FindMember(*value, "r")->get<double>(), 0.5);
  EXPECT_EQ(FindMember(*value, "missing"), nullptr);
  // JsonInteger refuses values beyond its range, including the uint64 maximum that parses fine; a
  // string holding "7" is no integer either.
  EXPECT_FALSE(JsonInteger(*ParseJson("99999999999999999999", &error)).has_value());
  EXPECT_FALSE(JsonInteger(*ParseJson("18446744073709551615", &error)).has_value());
  EXPECT_FALSE(JsonInteger(Json("7")).has_value());
  // A zero fraction is dropped, so 0.0 is written as 0, and 0.1 keeps its short spelling.
  EXPECT_EQ(WriteJson(Json(0.1)), "0.1");
  EXPECT_EQ(WriteJson(Json(0.0)), "0");
  EXPECT_EQ(WriteJson(Json(int64_t{-5})), "-5");
  // Members are written in the order added, even many of them.
  Json object = Json::object();
  // Adds members named c, b, a with values 0, 1, 2; the output keeps that order instead of sorting
  // by name.
  for (int i = 0; i < 3; ++i) AddMember(object, std::string(1, static_cast<char>('c' - i)), i);
  EXPECT_EQ(WriteJson(object), "{\"c\": 0, \"b\": 1, \"a\": 2}");
}

TEST(JsonTest, MalformedTextIsRefusedWithItsPlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"", "unexpected end of input at column 1"},
      {"{\"a\" 1}", "expected ':' at column 6"},
      {"[1,]", "unexpected ']' at column 4"},
      {"[1 2]", "expected ',' or ']' at column 4"},
      {"{\"a\": 1 \"b\"}", "expected ',' or '}' at column 11"},
      {"01", "unexpected text after the value at column 2"},
      {"\"abc", "invalid string: missing closing quote at column 5"},
      {"\"a\nb\"",
       "invalid string: control character U+000A (LF) must be escaped to \\u000A or "
       "\\n at line 2, column 0"},
      {"\"\\ud800\"",
       "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF at column 8"},
      {"\"\\x\"", "invalid string: forbidden character after backslash at column 3"},
      {"-", "invalid number; expected digit after '-' at column 2"},
      {"tru", "invalid literal at column 4"},
      {"{1: 2}", "expected a member name at column 2"},
      {"{\"P:ID\": 2,", "expected a member name at column 12"},
      {"\"secret \xFF\"", "invalid string: ill-formed UTF-8 byte at column 9"},
      {"\xC3\xA9", "invalid literal at column 1"},
      // Numbers a double cannot hold, too large or too small.
      {"[1e400]", "a number is out of range (beyond what a double holds) at column 6"},
      {"-1e400", "a number is out of range (beyond what a double holds) at column 6"},
      {"1e-400", "a number is out of range (beyond what a double holds)"},
      {"{\"a\": 1, \"b\": 2, \"a\": 3}", "member \"a\" is given twice"},
      {"{\"fields\": [],\n \"keys\": [}", "unexpected '}' at line 2, column 11"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Every case must fail with its exact message, and no message may contain the word secret,
    // even when the fault lies inside a string that holds it.
    EXPECT_FALSE(ParseJson(c.text, &error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // What was read is never repeated: it may be a password.
    EXPECT_EQ(error.find("secret"), std::string::npos);
  }
  std::string error;
  // The column, 401, is that of the number's last digit, as with [1e400] at column 6.
  EXPECT_FALSE(ParseJson("[" + std::string(400, '9') + "]", &error).has_value());
  EXPECT_EQ(error, "a number is out of range (beyond what a double holds) at column 401");
  // Zero in several spellings and the small but representable 1e-300 are accepted, so only values
  // outside a double's range fail.
  EXPECT_TRUE(ParseJson("[0.0, -0, 0e5, 1e-300]", &error).has_value()) << error;
}

TEST(JsonTest, NestingAndValueCountAreBounded) {
  std::string error;
  // kMaxJsonDepth nested brackets parse. One more outer pair is refused, and the message names
  // 200.
  const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(ParseJson(deepest, &error).has_value()) << error;
  EXPECT_FALSE(ParseJson("[" + deepest + "]", &error).has_value());
  EXPECT_EQ(error, "lists and objects nested deeper than 200");

  // many holds kMaxJsonValues - 1 zeros, and the enclosing list counts as a value too, so that
  // makes exactly kMaxJsonValues values, which pass; one more zero is refused.
  std::string many = "[0";
  for (size_t i = 1; i < kMaxJsonValues - 1; ++i) many += ",0";
  EXPECT_TRUE(ParseJson(many + "]", &error).has_value()) << error;
  EXPECT_FALSE(ParseJson(many + ",0]", &error).has_value());
  EXPECT_EQ(error, "more than 1048576 values");
}

}  // namespace
}  // namespace vaultara::app
