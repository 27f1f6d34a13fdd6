#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/command_result.h"
#include "device/utf8_check.h"

namespace device {
namespace {

std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

CommandResult reply(std::string_view text) { return CommandResult{true, 0x6001, bytes(text), -1}; }

using Entries = std::vector<ReplyMap::Entry>;

TEST(UTF8CheckTest, LeadByteRule) {
  const UTF8Check& check = UTF8Check::instance();
  struct Case {
    std::vector<uint8_t> bytes;
    bool utf8;
  };
  const Case cases[] = {
      {{}, false},
      {{0x80}, false},
      {{0xE4, 0xB8}, false},          // ends inside a sequence
      {{0xE4, 0xB8, 0xAD}, true},     // 中
      {bytes("result=0;"), true},
      {{0xC4, 0xE3, 0xBA, 0xC3}, false},  // GBK 你好
      {{0xF8, 0x80, 0x80, 0x80, 0x80}, true},  // five-byte form: the rule only counts
      {{0xC0, 0x80}, true},                    // overlong forms play no part
      {{0x41, 0xE4, 0x41}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(check.isUtf8Format(c.bytes), c.utf8) << c.bytes.size();
}

TEST(CommandResultTest, GetMapReadsStatements) {
  struct Case {
    const char* text;
    Entries expected;
  };
  const Case cases[] = {
      {"var result=0;\r\nvar name=\"cam 1\";\r\n", {{"result", "0"}, {"name", "cam 1"}}},
      {"a=1;b=2", {{"a", "1"}}},                 // only runs ended by ";" count
      {"x=a=b;", {{"x", "a"}}},                  // further "=" dropped
      {"result=0;result=-1;", {{"result", "0"}}},  // the first statement wins
      {";result=0;;", {{"result", "0"}}},        // empty runs yield nothing
      {"no statement here", {}},
      {"junk;ok=1;", {{"ok", "1"}}},             // a run without "=" is skipped
      {"=5;ok=1;", {{"ok", "1"}}},               // no name: skipped, the rest counts
      {"  var  spaced = \" v \" ;", {{"spaced", " v "}}},
      {"AiCfg=\"{\"enable\":1,\"areaframe\":[1,2]}\";",
       {{"AiCfg", "{\"enable\":1,\"areaframe\":[1,2]}"}}},
      {"other=\"{\"enable\":1}\";", {{"other", "{enable:1}"}}},
      {"lampPlans=\"broken;ok=1;", {{"ok", "1"}}},  // no closing quote: that field only is skipped
      {"situationalModes=[];ok=1;", {{"ok", "1"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reply(c.text).getMap().entries(), c.expected) << c.text;
  }
}

TEST(CommandResultTest, AbsentOrEmptyDataGivesAnEmptyMap) {
  EXPECT_TRUE(CommandResult::unsuccessful().getMap().empty());
  EXPECT_TRUE((CommandResult{true, 0x6001, std::vector<uint8_t>{}, -1}).getMap().empty());
}

TEST(CommandResultTest, EachStatementIsDecodedOnItsOwn) {
  // alias in GBK ("你好"), name in UTF-8 ("中"), and a broken GBK tail.
  const ReplyMap map = reply("alias=\xC4\xE3\xBA\xC3;name=\xE4\xB8\xAD;tail=\x81;").getMap();
  EXPECT_EQ(map.value("alias"), "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_EQ(map.value("name"), "\xE4\xB8\xAD");
  EXPECT_EQ(map.value("tail"), "\xEF\xBF\xBD");
}

TEST(CommandResultTest, MalformedUtf8InsideAcceptedSequencesIsReplaced) {
  const CommandResult result = reply("");
  // Passes the lead-byte rule but is an overlong form and a five-byte form.
  EXPECT_EQ(result.getString2(std::vector<uint8_t>{'a', 0xC0, 0x80}), "a\xEF\xBF\xBD");
  const std::string five = result.getString2(std::vector<uint8_t>{0xF8, 0x88, 0x80, 0x80, 0x80});
  EXPECT_NE(five.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(five.find('\xF8'), std::string::npos);
}

}  // namespace
}  // namespace device
