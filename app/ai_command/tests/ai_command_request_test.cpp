#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDate>
#include <limits>

#include "ai_command/ai_command_logger.h"
#include "ai_command/ai_command_records.h"
#include "ai_command/ai_command_request.h"
#include "ai_command/ai_command_response.h"
#include "ai_command/ai_command_skill_registry.h"
#include "await_task.h"

namespace ai_command {
namespace {

TEST(AiCommandRequest, ReadsActionIdAndPayloadFromTheLine) {
  struct Case {
    const char* text;
    std::string action, requestId;  // requestId "" : generated
    const char* payload;
  };
  const std::vector<Case> cases = {
      {R"({"skill":"list_skills","request_id":7})", "list_skills", "7", "{}"},
      {R"({"action":" list_devices ","deviceName":"Door"})", "list_devices", "", R"({"deviceName":"Door"})"},
      {R"({"action":"a","payload":{"x":1,"action":"kept?"},"other":2})", "a", "", R"({"x":1})"},
      {R"({"action":"a","payload":3})", "a", "", R"({"payload":3})"},
      {R"({"action":12,"requestId":" r "})", "12", " r ", "{}"},
      {R"({"action":null,"skill":"s","requestId":null,"request_id":"b"})", "s", "b", "{}"},
  };
  for (const auto& c : cases) {
    const auto request = AiCommandRequest::fromJsonText(c.text);
    EXPECT_EQ(request.action, c.action) << c.text;
    if (c.requestId.empty()) {
      EXPECT_EQ(request.requestId.rfind("ai-", 0), 0u) << c.text;
      EXPECT_GT(request.requestId.size(), 3u);
    } else {
      EXPECT_EQ(request.requestId, c.requestId) << c.text;
    }
    EXPECT_EQ(request.payload, OrderedJson::parse(c.payload)) << c.text;
  }
}

TEST(AiCommandRequest, RefusesWhatIsNoCommandWithItsReason) {
  const std::string deep = std::string(33, '[') + std::string(33, ']');
  const std::string deepEnough = "{\"action\":\"a\",\"x\":" + std::string(31, '[') + std::string(31, ']') + "}";
  const std::string large = "{\"action\":\"a\",\"x\":\"" + std::string(kMaxRequestBytes, 'x') + "\"}";
  struct Case {
    std::string text;
    std::string reason;  // part of the error's text
  };
  const std::vector<Case> cases = {
      {"{", "parse"},
      {"", "parse"},
      {"[1]", "AI command must be a JSON object"},
      {R"({"action":"   "})", "AI command action is required"},
      {R"({"requestId":"x"})", "AI command action is required"},
      {deep, "nests deeper than 32"},
      {large, "larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    try {
      (void)AiCommandRequest::fromJsonText(c.text);
      ADD_FAILURE() << c.text.substr(0, 40) << " was accepted";
    } catch (const AiCommandFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(AiCommandRequest::fromJsonText(deepEnough).action, "a");
}

TEST(AiCommandRequest, PayloadReadersTakeWhatAgentsSend) {
  const auto request = AiCommandRequest::fromJsonText(R"({"action":"a","payload":{
      "int": 5, "neg": -3, "real": 2.9, "negReal": -2.9, "text": " 42 ", "hex": "0x1F", "negHex": "-0x10",
      "big": 18446744073709551615, "huge": 1e300, "longText": "99999999999999999999", "min": "-9223372036854775808",
      "word": "five", "null": null, "bool": true,
      "yes": "YES", "one": " 1 ", "two": 2, "t": true, "no": "no", "zero": 0, "other": "maybe",
      "s": "  Front Door ", "blank": "   ", "n": 12, "obj": {"a":1}}})");
  const std::vector<std::pair<std::string, std::optional<int64_t>>> ints = {
      {"int", 5}, {"neg", -3}, {"real", 2}, {"negReal", -2}, {"text", 42}, {"hex", 31}, {"negHex", -16},
      {"big", std::nullopt}, {"huge", std::nullopt}, {"longText", std::nullopt},
      {"min", std::numeric_limits<int64_t>::min()}, {"word", std::nullopt}, {"null", std::nullopt},
      {"missing", std::nullopt}, {"bool", std::nullopt}};
  for (const auto& [key, expected] : ints) EXPECT_EQ(request.intValue(key), expected) << key;

  const std::vector<std::pair<std::string, bool>> truths = {{"yes", true},  {"one", true},   {"two", true},
                                                            {"t", true},    {"no", false},   {"zero", false},
                                                            {"other", true}, {"missing", true}, {"null", true}};
  for (const auto& [key, expected] : truths) EXPECT_EQ(request.boolValue(key, true), expected) << key;
  EXPECT_FALSE(request.boolValue("other"));

  EXPECT_EQ(request.stringValue("s"), "Front Door");
  EXPECT_EQ(request.stringValue("n"), "12");
  EXPECT_EQ(request.stringValue("obj"), R"({"a":1})");
  EXPECT_EQ(request.stringValue("blank"), std::nullopt);
  EXPECT_EQ(request.stringValue("null"), std::nullopt);
}

TEST(AiCommandResponse, WritesItsKeysInOrderAndInvalidTextReplaced) {
  auto response = AiCommandResponse::success(OrderedJson{{"z", 1}, {"a", "前门"}}, "r1", "设备状态已获取。");
  EXPECT_EQ(response.toJsonText(), R"({"ok":true,"code":"ok","message":"设备状态已获取。","requestId":"r1","data":{"z":1,"a":"前门"}})");
  response = response.copyWith(12, "/logs/a.log").copyWith(13, std::nullopt);
  EXPECT_EQ(response.toJsonText(),
            R"({"ok":true,"code":"ok","message":"设备状态已获取。","requestId":"r1","data":{"z":1,"a":"前门"},"logPath":"/logs/a.log","elapsedMs":13})");
  const auto broken = AiCommandResponse::failure("invalid_request", "bad \xff byte", "parse-1");
  EXPECT_EQ(broken.toJsonText(), "{\"ok\":false,\"code\":\"invalid_request\",\"message\":\"bad \xEF\xBF\xBD byte\",\"requestId\":\"parse-1\"}");
}

class NamedSkill final : public AiCommandSkill {
 public:
  NamedSkill(std::string action, std::string answer) : action_(std::move(action)), answer_(std::move(answer)) {}
  std::string action() const override { return action_; }
  std::string description() const override { return answer_; }
  QCoro::Task<AiCommandResponse> handle(AiCommandContext, AiCommandRequest request) override {
    co_return AiCommandResponse::success(std::nullopt, request.requestId, answer_);
  }

 private:
  std::string action_, answer_;
};

TEST(AiCommandSkillRegistry, KeepsFirstOrderReplacesInPlaceAndNamesTheActionsItKnows) {
  AiCommandSkillRegistry registry;
  registry.registerSkill(std::make_shared<NamedSkill>("zeta", "z1"));
  registry.registerSkill(std::make_shared<NamedSkill>("Beta", "b"));
  registry.registerSkill(std::make_shared<NamedSkill>("alpha", "a"));
  registry.registerSkill(std::make_shared<NamedSkill>("zeta", "z2"));
  EXPECT_EQ(registry.actions(), (std::vector<std::string>{"zeta", "Beta", "alpha"}));
  std::vector<std::string> listed;
  for (const auto& info : registry.listSkills()) listed.push_back(info.action);
  EXPECT_EQ(listed, (std::vector<std::string>{"Beta", "alpha", "zeta"}));

  const auto run = [&](const char* action) {
    AiCommandRequest request{"r", action, OrderedJson::object()};
    return *testsupport::awaitTask(registry.handle(AiCommandContext{&registry, nullptr}, request));
  };
  EXPECT_EQ(run("zeta").message, "z2");
  const auto unknown = run("ZETA");
  EXPECT_EQ(unknown.code, "unknown_action");
  EXPECT_EQ(unknown.message, "未知 AI 指令: ZETA");
  EXPECT_EQ(unknown.requestId, "r");
  EXPECT_EQ(unknown.data->dump(), R"({"supportedActions":["Beta","alpha","zeta"]})");
}

TEST(AiCommandReceivedRecords, KeepTheNewestFiftyAndCompleteByIdAndTime) {
  std::vector<AiCommandReceivedRecord> records;
  const QDateTime start(QDate(2025, 3, 7), QTime(10, 0));
  for (int i = 0; i < 51; ++i) {
    AiCommandRequest request{"r" + std::to_string(i), "list_skills", OrderedJson::object()};
    addRecord(records, receivedRecord(request, "{}", start.addSecs(i)));
  }
  ASSERT_EQ(records.size(), 50u);
  EXPECT_EQ(records.front().requestId, "r50");
  EXPECT_EQ(records.back().requestId, "r1");  // r0 pushed out

  auto done = AiCommandResponse::failure("unknown_action", "未知", "r7").copyWith(9, "/l");
  EXPECT_FALSE(completeRecord(records, "r7", start, done));  // another time
  EXPECT_FALSE(completeRecord(records, "r0", start, done));  // pushed out
  ASSERT_TRUE(completeRecord(records, "r7", start.addSecs(7), done));
  const auto& r7 = records[50 - 7];
  EXPECT_EQ(r7.status, "failed");
  EXPECT_EQ(r7.code, "unknown_action");
  EXPECT_EQ(r7.elapsedMs, 9);
  EXPECT_EQ(r7.logPath, "/l");
}

TEST(AiCommandLogger, NamesItsFileByTheDayAndWritesTimeToTheMicrosecond) {
  EXPECT_EQ(AiCommandLogger::fileNameFor(QDate(2025, 3, 7)), "AiCommand-2025-03-07.log");
  EXPECT_EQ(AiCommandLogger::fileNameFor(QDate(2025, 11, 9)), "AiCommand-2025-11-09.log");
  const QDateTime local(QDate(2025, 3, 7), QTime(14, 5, 9, 123));
  const core::PreciseTime whole{std::chrono::milliseconds(local.toMSecsSinceEpoch())};
  EXPECT_EQ(AiCommandLogger::timeText(whole), "2025-03-07T14:05:09.123");
  EXPECT_EQ(AiCommandLogger::timeText(whole + std::chrono::microseconds(456)), "2025-03-07T14:05:09.123456");
  EXPECT_EQ(AiCommandLogger::timeText(whole + std::chrono::microseconds(7)), "2025-03-07T14:05:09.123007");
}

}  // namespace
}  // namespace ai_command
