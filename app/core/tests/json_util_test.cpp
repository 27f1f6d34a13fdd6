/*
 * Pins down how JSON text is parsed and dumped and how loosely typed values are read. Failures
 * come back as nullopt, a null pointer or the caller's fallback, so the tests compare results and
 * expect no exception.
 */
#include "core/json_util.h"

#include <gtest/gtest.h>

#include <limits>

namespace core::json {
namespace {

TEST(JsonUtilTest, ParseReportsMalformedTextInsteadOfThrowing) {
  std::string error;
  EXPECT_FALSE(parse("{\"a\": ", &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(parse("").has_value());
  auto ok = parse(R"({"a": [1, 2]})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ((*ok)["a"].size(), 2u);
}

// The keys z, a, m are deliberately not alphabetical, so an object type that sorts its keys would
// fail both comparisons.
TEST(JsonUtilTest, OrderedParseAndDumpKeepKeyOrder) {
  auto doc = parseOrdered(R"({"z":1,"a":2,"m":3})");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(dump(*doc), R"({"z":1,"a":2,"m":3})");
  OrderedJson built;
  built["method"] = "set";
  built["channel"] = 2;
  EXPECT_EQ(dump(built), R"({"method":"set","channel":2})");
}

TEST(JsonUtilTest, DumpReplacesInvalidUtf8) {
  // The byte 0xFF cannot occur in UTF-8. The dump must still succeed, with that byte replaced by
  // EF BF BD, the encoding of U+FFFD.
  Json value = std::string("ab\xff");
  EXPECT_EQ(dump(value), "\"ab\xEF\xBF\xBD\"");
}

TEST(JsonUtilTest, ConversionsAcceptNumbersAsTextAndRejectTheRest) {
  struct Case {
    Json value;
    std::optional<int64_t> asInt;
    std::optional<bool> asBool;
  };
  // Only 0 and 1 count as booleans among numbers, so 42 has no asBool. 3.0 is a whole number and
  // converts, 3.5 does not. The largest uint64_t, 18446744073709551615, exceeds the int64_t
  // maximum and must be refused rather than wrap to -1.
  const Case cases[] = {
      {42, 42, std::nullopt},
      {"42", 42, std::nullopt},
      {" -7 ", -7, std::nullopt},
      {1, 1, true},
      {"0", 0, false},
      {3.0, 3, std::nullopt},
      {3.5, std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"99999999999999999999", std::nullopt, std::nullopt},
      {1e300, std::nullopt, std::nullopt},
      {std::numeric_limits<uint64_t>::max(), std::nullopt, std::nullopt},
      {true, std::nullopt, true},
      {"false", std::nullopt, false},
      {nullptr, std::nullopt, std::nullopt},
      {Json::array({1}), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(toInt(c.value), c.asInt);
    EXPECT_EQ(toBool(c.value), c.asBool);
  }
  EXPECT_EQ(toDouble(Json("2.5")), 2.5);
  EXPECT_EQ(toDouble(Json("nan")), std::nullopt);
  EXPECT_EQ(toString(Json(12)), "12");
  EXPECT_EQ(toString(Json::object()), std::nullopt);
}

TEST(JsonUtilTest, ReadsByKeyFallBackOnMissingKeysWrongTypesAndNonObjects) {
  const Json doc = {{"id", "17"}, {"name", "cam"}, {"on", 1}, {"rate", "1.5"}, {"list", {1, 2}}};
  EXPECT_EQ(intOr(doc, "id"), 17);
  EXPECT_EQ(intOr(doc, "name", -1), -1);
  EXPECT_EQ(intOr(doc, "missing", -1), -1);
  EXPECT_TRUE(boolOr(doc, "on"));
  EXPECT_DOUBLE_EQ(doubleOr(doc, "rate"), 1.5);
  EXPECT_EQ(stringOr(doc, "id"), "17");
  EXPECT_EQ(stringOr(doc, "list", "none"), "none");
  // A document that is not an object behaves like one without the key, so callers need no type
  // check before reading.
  EXPECT_EQ(intOr(Json::array({1}), "id", 5), 5);
  EXPECT_EQ(member(Json("text"), "id"), nullptr);

  // valueOr takes only exactly that JSON type.
  EXPECT_EQ(valueOr<int>(doc, "id", 0), 0);
  EXPECT_EQ(valueOr<std::string>(doc, "name", ""), "cam");
  // The stored value is the number 1, which boolOr reads as true above. The strict read sees a
  // number, not a bool, and returns the fallback.
  EXPECT_EQ(valueOr<bool>(doc, "on", false), false);
  EXPECT_EQ(valueOr<int>(doc, "on", 0), 1);
}

}  // namespace
}  // namespace core::json
