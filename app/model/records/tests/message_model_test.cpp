/*
 * Checks how messages get their shown names, recognition tags and identity. Type numbers go
 * through a name table, call types gain an answered or unanswered suffix from the payload, and an
 * AI result replaces the name with its summary. The fixture clears the UI locale around each test,
 * since it is static state that would otherwise carry over and change the expected texts.
 */
#include <gtest/gtest.h>

#include "model/records/message_model.h"
#include "translations/app_translation_service.h"

namespace model::testing {
namespace {

using nlohmann::json;

// Stands in for a real payload; the answered state is the one value the tests vary, and the other
// getters return fixed values.
class FakePayload final : public MessagePayload {
 public:
  explicit FakePayload(bool confirmed) : confirmed_(confirmed) {}
  bool confirm() const override { return confirmed_; }
  std::optional<int64_t> chn() const override { return 2; }
  std::optional<std::string> d009Id() const override { return "d9"; }
  std::optional<std::string> fileid() const override { return "f1"; }

 private:
  bool confirmed_;
};

// Texts are checked as their source keys (no UI locale).
class MessageModelTest : public ::testing::Test {
 protected:
  void SetUp() override { shell::AppTranslationService::setCurrentLocale(std::nullopt); }
  void TearDown() override { shell::AppTranslationService::setCurrentLocale(std::nullopt); }

  // Builds messages that differ just in type, payload, time and device. The default time has 123
  // milliseconds, so a key cut to whole seconds would be noticed.
  static MessageModel message(int64_t type, std::shared_ptr<const MessagePayload> payload = nullptr,
                              int64_t ms = 1700000000123, std::string device = "D1") {
    return MessageModel("c1", QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), MessageType(type), std::move(device), true,
                        false, std::move(payload), "act", "BK", std::nullopt);
  }
};

TEST_F(MessageModelTest, DeviceCodesGiveTagsAndSummary) {
  struct Case {
    const char* code;
    std::vector<std::string> tags;
    const char* summary;
  };
  // Codes 137 to 151 are known, and 136 and 152 test the borders. They are not bit masks over 136:
  // 140 is 136 + 4 yet gives two tags, Human and Car. Short or non-numeric codes give empty
  // results, not errors.
  const Case cases[] = {
      {"137", {"Animal"}, "宠物出现"},
      {"140", {"Human", "Car"}, "人、车出现"},
      {"147", {"Animal", "Express"}, "宠物、包裹出现"},
      {"151", {"Human", "Car", "Animal", "Express"}, "人、车、宠物、包裹出现"},
      {"136", {}, ""},
      {"152", {}, ""},
      {"14", {}, ""},
      {"abc", {}, ""},
  };
  for (const Case& c : cases) {
    AIRecognizeResult result;
    result.transformTagsAndSummaryFromDZ(c.code);
    EXPECT_EQ(result.tags, c.tags) << c.code;
    EXPECT_EQ(result.summary, c.summary) << c.code;
  }
  EXPECT_EQ(toString(AIMessageType::aiRecognize), "AIMessageType.aiRecognize");
}

TEST_F(MessageModelTest, ServerTargetsGiveTagsAndSummary) {
  struct Case {
    json targets;
    std::vector<std::string> tags;
    const char* name;
  };
  // Server words are matched exactly: 行人 contains 人 but gives no tag. Repeated words stay
  // repeated, and an unknown word adds nothing to tags or name.
  const Case cases[] = {
      {json{"人", "小车", "宠物狗"}, {"Human", "Car", "Animal"}, "人、车辆、宠物"},
      {json{"行人", "包裹"}, {}, ""},
      {json{"人", "人"}, {"Human", "Human"}, "人、人"},
      {json::array(), {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AIRecognizeResult::transformTagsFromServer(c.targets), c.tags) << c.targets;
    EXPECT_EQ(AIRecognizeResult::summaryNameFromServer(c.targets), c.name) << c.targets;
    // The frame words are added even around an empty name, so an empty list yields "有出现".
    EXPECT_EQ(AIRecognizeResult::concatenateSummary(c.targets), std::string("有") + c.name + "出现");
  }
  // A single non-text entry voids the whole list instead of being skipped.
  EXPECT_FALSE(AIRecognizeResult::transformTagsFromServer(json{"人", 3}));
  // These braces build an object, not an array, and an object is refused too.
  EXPECT_FALSE(AIRecognizeResult::concatenateSummary(json{{"a", "人"}}));
}

TEST_F(MessageModelTest, TypeNamesFromTheTable) {
  // Values are matched as a whole, not by a contained bit. 1034 is 1024 + 8 + 2 and so includes
  // the doorbell's 8, yet it names vehicle detection. Bits 40 and 41 are unknown alone, but
  // together (3 << 40) they name the electronic fence.
  const std::pair<int64_t, const char*> cases[] = {
      {8, "有访客按门铃"},           {int64_t{1} << 34, "运动侦测报警"}, {2, "运动侦测报警"},
      {int64_t{1} << 54, "车辆检测"}, {1034, "车辆检测"},                {int64_t{1} << 40, "未知"},
      {int64_t{1} << 41, "未知"},     {int64_t{3} << 40, "电子围栏"},     {-1, "未知"},
      {0, "全部"},                    {int64_t{1} << 28, "发生区域入侵报警"}};
  for (const auto& [value, name] : cases) EXPECT_EQ(MessageType::getTypeName(value), name) << value;
  EXPECT_EQ(MessageType(5), MessageType(5));
  EXPECT_NE(MessageType(5), MessageType(4));
}

TEST_F(MessageModelTest, DisplayNameRules) {
  auto unanswered = std::make_shared<FakePayload>(false);
  auto answered = std::make_shared<FakePayload>(true);
  EXPECT_EQ(message(8, unanswered).typeName(), "有访客按门铃(未接听)");
  EXPECT_EQ(message(8, answered).typeName(), "有访客按门铃(已接听)");
  EXPECT_EQ(message(8).typeName(), "有访客按门铃(未接听)");  // no payload: not answered
  EXPECT_EQ(message(2048, answered).typeName(), "一键呼叫(已接听)");
  EXPECT_EQ(message(MessageType::kSosCall, answered).typeName(), "SOS紧急呼叫(已接听)");
  EXPECT_EQ(message(MessageType::kSosCall, unanswered).typeName(), "SOS紧急呼叫(未接听)");
  // Type 1 is not a call, so it gets no answered or unanswered suffix.
  EXPECT_EQ(message(1).typeName(), "移动侦测报警");

  MessageModel ai = message(8, answered);
  // With isAI set the name depends on the result: none keeps the type's name and suffix, and a
  // present result is used even if its summary is empty.
  ai.isAI.set(true);
  EXPECT_EQ(ai.typeName(), "有访客按门铃(已接听)");  // no result yet: the type's name
  ai.aIResult.set(AIRecognizeResult{});
  EXPECT_EQ(ai.typeName(), "");  // a result without summary: empty
  AIRecognizeResult result;
  result.transformTagsAndSummaryFromDZ("138");
  ai.aIResult.set(result);
  EXPECT_EQ(ai.typeName(), "人出现");

  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  // The name is worked out at the call, so a locale change takes effect on the next typeName.
  EXPECT_EQ(message(8, answered).typeName(), "Doorbell rang (answered)");
  EXPECT_EQ(MessageType::getTypeName(int64_t{1} << 40), "Unknown");
  EXPECT_EQ(AIRecognizeResult::concatenateSummary(json{"人"}), "人 detected");  // the inserted words stay

}

TEST_F(MessageModelTest, KeyEqualityAndTextForms) {
  const MessageModel a = message(1, nullptr, 1700000000123);
  // Type, payload and read state differ on purpose: equality rests on the key, built from device
  // id and milliseconds.
  MessageModel same = message(256, std::make_shared<FakePayload>(true), 1700000000123);
  same.read.set(true);
  EXPECT_EQ(a.key, "D1-1700000000123");
  EXPECT_EQ(a, same);
  // Equal messages must hash alike, or a hash set would hold the same message twice.
  EXPECT_EQ(std::hash<MessageModel>{}(a), std::hash<MessageModel>{}(same));
  EXPECT_FALSE(a == message(1, nullptr, 1700000000124));
  EXPECT_FALSE(a == message(1, nullptr, 1700000000123, "D2"));
  // A time before 1970 keeps its minus sign after the separator, hence two hyphens.
  EXPECT_EQ(message(1, nullptr, -1500).key, "D1--1500");
  EXPECT_TRUE(a.toString().starts_with(
      "{call_id:c1,key:D1-1700000000123,deviceId:D1,typeName:移动侦测报警,dateTime:2023-11-14 22:13:20.123Z,"));
  EXPECT_TRUE(a.toString().ends_with(",action:act,favorite:false,read:false,mesType:BK,cover:null}"));

  MessageDeviceFilter selected("D1");
  MessageDeviceFilter other("D1");
  other.selected.set(false);
  // Filters compare equal despite different selected flags, so selection is not part of their
  // identity.
  EXPECT_EQ(selected, other);
  EXPECT_TRUE(selected.selected.value());
  EXPECT_FALSE(selected.isNVR.value());
  EXPECT_TRUE(selected.nvrChildren.empty());
  EXPECT_EQ(selected.nvrChn, -1);
  EXPECT_EQ(other.toString(), "{deviceId:D1, selected:false}");
  EXPECT_EQ(toString(MessageDownLoadSateType::none), "MessageDownLoadSateType.none");
}

}  // namespace
}  // namespace model::testing
