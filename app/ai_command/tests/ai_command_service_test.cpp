// The service against a fake runner on the engine's native side: starts and stops,
// refusals, the dispatch of request lines, the records, the activity flag, the log and
// the documents.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "ai_command/ai_command_environment.h"
#include "ai_command/ai_command_service.h"
#include "ai_command/ai_command_settings.h"
#include "ai_command/skills/built_in_skills.h"
#include "await_task.h"
#include "channel_call.h"
#include "core/fake_clock.h"
#include "core/json_util.h"
#include "core/kv_store.h"
#include "engine/engine.h"
#include "engine/method_call.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"

namespace ai_command {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

class ThrowingSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "explode"; }
  std::string description() const override { return "throws"; }
  QCoro::Task<AiCommandResponse> handle(AiCommandContext, AiCommandRequest) override {
    throw std::logic_error("boom");
    co_return AiCommandResponse{};
  }
};

class AiCommandServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Clock::setInstance(&clock_);
    ASSERT_TRUE(folder_.isValid());
    box_ = core::KvStore::open(folder_.filePath("RUVAppSettings.sqlite").toStdString());
    ASSERT_TRUE(box_);
    AiCommandEnvironment environment;
    environment.brandEnabled = [this] { return brandEnabled_; };
    environment.userId = [this] { return userId_; };
    environment.settingsBox = [this] { return box_.get(); };
    environment.appName = [] { return std::string("Demo Viewer (2)"); };
    environment.appDataPath = [this] { return folder_.path(); };
    environment.messenger = [this] { return engine_.app_messenger(); };
    AiCommandEnvironment::install(std::move(environment));
    runner_.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      calls_.push_back(call.method_name());
      if (call.method_name() == "startServer") {
        const auto& arguments = std::get<EncodableMap>(*call.arguments());
        startArguments_ = arguments;
        if (!startHeld_) {
          result->Success(EncodableValue(startAnswer_));
        } else {
          heldStart_ = std::move(result);
        }
      } else if (stopThrows_) {
        result->Error("stop_broken", "the runner could not stop");
      } else {
        result->Success(EncodableValue(EncodableMap{{EncodableValue("ok"), EncodableValue(true)},
                                                    {EncodableValue("code"), EncodableValue("ok")}}));
      }
    });
    service_ = std::make_unique<AiCommandService>();
    service_->setBuiltInSkills([] {
      auto skills = builtInSkills();
      skills.push_back(std::make_shared<ThrowingSkill>());
      return skills;
    });
  }
  void TearDown() override {
    service_.reset();
    runner_.SetMethodCallHandler(nullptr);
    AiCommandEnvironment::install(AiCommandEnvironment::processDefaults());
    core::Clock::setInstance(nullptr);
  }

  void switchOn() { AiCommandSettings::setEnabled(true); }
  void startService() {
    switchOn();
    ASSERT_TRUE(testsupport::awaitTaskVoid(service_->start()));
    ASSERT_TRUE(service_->isStarted());
  }
  OrderedJson send(const std::string& raw) {
    const auto reply = testsupport::awaitTask(service_->handleRawCommand(raw));
    EXPECT_TRUE(reply.has_value());
    auto parsed = core::json::parseOrdered(reply.value_or("null"));
    EXPECT_TRUE(parsed.has_value()) << *reply;
    return parsed.value_or(OrderedJson());
  }
  // Every line of the AI command log, each checked to be JSON with its keys in order.
  std::vector<OrderedJson> logLines() {
    std::vector<OrderedJson> lines;
    const auto path = service_->logger.currentLogPath();
    if (!path) return lines;
    QFile file(QString::fromStdString(*path));
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.isEmpty()) continue;
      auto parsed = core::json::parseOrdered(line.toStdString());
      EXPECT_TRUE(parsed.has_value()) << line.toStdString();
      if (!parsed) continue;
      std::vector<std::string> keys;
      for (const auto& item : parsed->items()) keys.push_back(item.key());
      EXPECT_EQ(keys, (std::vector<std::string>{"time", "requestId", "stage", "message", "details"}));
      lines.push_back(*parsed);
    }
    return lines;
  }
  std::vector<std::string> stages() {
    std::vector<std::string> names;
    for (const auto& line : logLines()) names.push_back(line["stage"].get<std::string>());
    return names;
  }

  core::FakeClock clock_{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
  QTemporaryDir folder_;
  std::unique_ptr<core::KvStore> box_;
  engine::Engine engine_;
  engine::MethodChannel runner_{engine_.native_messenger(), kAiCommandPipeChannel};
  std::vector<std::string> calls_;
  EncodableMap startArguments_;
  EncodableMap startAnswer_{{EncodableValue("ok"), EncodableValue(true)},
                            {EncodableValue("code"), EncodableValue("ok")},
                            {EncodableValue("message"), EncodableValue("AI command pipe server started")}};
  bool startHeld_ = false;
  std::unique_ptr<engine::MethodResult> heldStart_;
  bool stopThrows_ = false;
  bool brandEnabled_ = true;
  std::optional<int64_t> userId_ = 4021;
  std::unique_ptr<AiCommandService> service_;
};

TEST(AiCommandServiceNames, PipeNameAndResultMessage) {
  EXPECT_EQ(AiCommandService::pipeNameFor("Demo Viewer (2)"), "tolmek_Demo_Viewer_2__ai_command");
  EXPECT_EQ(AiCommandService::pipeNameFor("Faldor"), "tolmek_Faldor_ai_command");
  EXPECT_EQ(AiCommandService::pipeNameFor("a/../b"), "tolmek_a_.._b_ai_command");
  EXPECT_EQ(AiCommandService::pipeNameFor("视频"), "tolmek___ai_command");
  const std::vector<std::pair<const char*, std::string>> results = {
      {R"({"ok":false,"code":"start_failed","message":"Failed to start AI command pipe server"})",
       "Failed to start AI command pipe server (start_failed)"},
      {R"({"code":"ok","message":"started"})", "started"},
      {R"({"code":"busy"})", "busy"},
      {R"({})", "unknown_error"},
      {R"({"code":5,"message":""})", "5"},
  };
  for (const auto& [json, expected] : results) {
    EXPECT_EQ(AiCommandService::readResultMessage(OrderedJson::parse(json)), expected) << json;
  }
}

TEST_F(AiCommandServiceTest, TheSwitchIsPerUserAndOffWithoutTheEdition) {
  ASSERT_TRUE(box_->set(AiCommandSettings::kOldKey, core::KvValue(true)));
  switchOn();
  EXPECT_FALSE(box_->contains(AiCommandSettings::kOldKey));
  EXPECT_EQ(box_->getBool("ai_command_pipe_enabled_user_4021"), true);
  EXPECT_TRUE(AiCommandSettings::isEnabled());

  userId_ = 77;
  EXPECT_FALSE(AiCommandSettings::isEnabled());
  brandEnabled_ = false;
  AiCommandSettings::setEnabled(true);
  EXPECT_EQ(box_->getBool("ai_command_pipe_enabled_user_77"), false);

  userId_.reset();
  brandEnabled_ = true;
  ASSERT_TRUE(box_->set(AiCommandSettings::kOldKey, core::KvValue(true)));
  const auto keysBefore = box_->keys("ai_command_pipe_enabled_user_").size();
  AiCommandSettings::setEnabled(true);
  EXPECT_FALSE(box_->contains(AiCommandSettings::kOldKey));
  EXPECT_EQ(box_->keys("ai_command_pipe_enabled_user_").size(), keysBefore);
  EXPECT_FALSE(AiCommandSettings::isEnabled());
}

TEST_F(AiCommandServiceTest, TwoStartsShareOneRunnerCallAndStopsOnlyWhatStarted) {
  switchOn();
  startHeld_ = true;
  auto first = service_->start();
  auto second = service_->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return heldStart_ != nullptr; }));
  heldStart_->Success(EncodableValue(startAnswer_));
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(first)));
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  EXPECT_EQ(calls_, std::vector<std::string>{"startServer"});
  EXPECT_EQ(startArguments_.at(EncodableValue("pipeName")), EncodableValue("tolmek_Demo_Viewer_2__ai_command"));
  EXPECT_EQ(startArguments_.at(EncodableValue("timeoutMs")), EncodableValue(int32_t{30000}));
  EXPECT_TRUE(service_->isStarted());
  EXPECT_TRUE(service_->serviceRunning.value());
  EXPECT_EQ(service_->lastStartFailureMessage(), "");

  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->start()));
  EXPECT_EQ(calls_.size(), 1u) << "no runner call while started";

  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  EXPECT_FALSE(service_->isStarted());
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  EXPECT_EQ(calls_, (std::vector<std::string>{"startServer", "stopServer"}));
  EXPECT_EQ(stages(), (std::vector<std::string>{"server.start", "server.stop"}));
  for (const auto& line : logLines()) {
    EXPECT_EQ(line["requestId"], "system");
    EXPECT_EQ(line["details"]["pipeName"], "tolmek_Demo_Viewer_2__ai_command");
  }
  EXPECT_EQ(logLines()[0]["message"], "AI 本机通信服务启动");
  EXPECT_EQ(logLines()[0]["details"]["result"]["ok"], true);
}

TEST_F(AiCommandServiceTest, RefusedAndFailedStartsSayWhy) {
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->start()));
  EXPECT_EQ(service_->lastStartFailureMessage(), "ai_command_disabled");
  switchOn();
  brandEnabled_ = false;
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->start()));
  EXPECT_EQ(service_->lastStartFailureMessage(), "unsupported_brand");
  EXPECT_TRUE(calls_.empty());

  brandEnabled_ = true;
  startAnswer_ = {{EncodableValue("ok"), EncodableValue(false)},
                  {EncodableValue("code"), EncodableValue("start_failed")},
                  {EncodableValue("message"), EncodableValue("Failed to start AI command pipe server")}};
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->start()));
  EXPECT_FALSE(service_->isStarted());
  EXPECT_EQ(service_->lastStartFailureMessage(), "Failed to start AI command pipe server (start_failed)");
  EXPECT_EQ(stages(), std::vector<std::string>{"server.start.failed"});

  runner_.SetMethodCallHandler(nullptr);  // nobody answers: the call fails
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->start()));
  EXPECT_FALSE(service_->isStarted());
  EXPECT_NE(service_->lastStartFailureMessage().find("MissingPluginException"), std::string::npos);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["stage"], "server.start.error");
  EXPECT_NE(lines[1]["details"]["stackTrace"].get<std::string>().find("runtime_error"), std::string::npos);
}

TEST_F(AiCommandServiceTest, AThrowingStopKeepsItStartedAndAStopEmptiesTheRecords) {
  startService();
  (void)send(R"({"action":"list_skills"})");
  EXPECT_EQ(service_->receivedRecords.size(), 1u);
  stopThrows_ = true;
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  EXPECT_TRUE(service_->isStarted());
  EXPECT_EQ(stages().back(), "server.stop.error");
  EXPECT_EQ(logLines().back()["message"], "AI 本机通信服务停止异常: PlatformException(stop_broken, the runner could not stop)");
  stopThrows_ = false;
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  EXPECT_FALSE(service_->isStarted());
  EXPECT_TRUE(service_->receivedRecords.empty());
}

TEST_F(AiCommandServiceTest, SyncFollowsTheSwitchAndTheEdition) {
  switchOn();
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->syncWithCurrentUserSetting()));
  EXPECT_TRUE(service_->isStarted());
  brandEnabled_ = false;
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->startIfEnabled()));
  EXPECT_FALSE(service_->isStarted());
  EXPECT_EQ(box_->getBool("ai_command_pipe_enabled_user_4021"), false);
  EXPECT_EQ(calls_, (std::vector<std::string>{"startServer", "stopServer"}));
}

TEST_F(AiCommandServiceTest, EachLineGetsOneReplyAndItsLogSteps) {
  startService();
  struct Case {
    const char* name;
    std::string raw;
    std::string code;
    std::string message;  // its start
    std::vector<std::string> stages;
  };
  const std::vector<Case> cases = {
      {"a skill", R"({"skill":"list_skills","request_id":7})", "ok", "ok", {"request.received", "response.sent"}},
      {"not JSON", "{", "invalid_request", "AI 指令 JSON 格式无效: ", {"request.error", "response.sent"}},
      {"an array", "[1]", "invalid_request", "AI 指令 JSON 格式无效: AI command must be a JSON object",
       {"request.error", "response.sent"}},
      {"blank action", R"({"action":"  "})", "invalid_request", "AI 指令 JSON 格式无效: AI command action is required",
       {"request.error", "response.sent"}},
      {"empty line", "", "invalid_request", "AI 指令 JSON 格式无效: ", {"request.error", "response.sent"}},
      {"too deep", std::string(40, '['), "invalid_request", "AI 指令 JSON 格式无效: AI command nests deeper than 32",
       {"request.error", "response.sent"}},
      {"other letter case", R"({"action":"List_Skills"})", "unknown_action", "未知 AI 指令: List_Skills",
       {"request.received", "response.sent"}},
      {"a throwing skill", R"({"action":"explode","requestId":"x"})", "internal_error", "AI 指令执行异常: boom",
       {"request.received", "request.error", "response.sent"}},
      {"invalid UTF-8", "{\"action\":\"\xff\"}", "invalid_request", "AI 指令 JSON 格式无效: ",
       {"request.error", "response.sent"}},
  };
  for (const auto& c : cases) {
    const size_t before = logLines().size();
    const OrderedJson reply = send(c.raw);
    EXPECT_EQ(reply["code"], c.code) << c.name;
    EXPECT_EQ(reply["message"].get<std::string>().rfind(c.message, 0), 0u) << c.name << ": " << reply["message"];
    EXPECT_TRUE(reply.contains("elapsedMs")) << c.name;
    EXPECT_EQ(reply["logPath"], *service_->logger.currentLogPath()) << c.name;
    std::vector<std::string> keys;
    for (const auto& item : reply.items()) keys.push_back(item.key());
    std::vector<std::string> order = {"ok", "code", "message", "requestId"};
    if (reply.contains("data")) order.push_back("data");
    order.insert(order.end(), {"logPath", "elapsedMs"});
    EXPECT_EQ(keys, order) << c.name;
    auto lines = logLines();
    std::vector<std::string> written;
    for (size_t i = before; i < lines.size(); ++i) written.push_back(lines[i]["stage"].get<std::string>());
    EXPECT_EQ(written, c.stages) << c.name;
    if (c.code == "invalid_request") {
      EXPECT_EQ(reply["requestId"].get<std::string>().rfind("parse-", 0), 0u) << c.name;
      EXPECT_EQ(service_->receivedRecords[0].action, "invalid_request") << c.name;
      EXPECT_EQ(service_->receivedRecords[0].status, "failed") << c.name;
      EXPECT_EQ(lines[before]["details"].contains("raw"), !c.raw.empty()) << c.name;
    }
  }
  const OrderedJson skills = send(R"({"skill":"list_skills","request_id":7})");
  EXPECT_EQ(skills["requestId"], "7");
  std::vector<std::string> actions;
  for (const auto& skill : skills["data"]["skills"]) actions.push_back(skill["action"]);
  EXPECT_EQ(actions, (std::vector<std::string>{"explode", "get_device_status", "list_devices", "list_skills", "open_live",
                                             "play_cloud_replay", "play_local_replay", "save_snapshot"}));
  EXPECT_EQ(skills["data"]["skills"][3], OrderedJson::parse(R"({"action":"list_skills","description":"列出当前客户端支持的 AI 指令技能。"})"));
  EXPECT_EQ(service_->receivedRecords[0].status, "success");
}

TEST_F(AiCommandServiceTest, RefusedCommandsAreRecordedAndAnsweredWithoutRunning) {
  startService();
  struct Case {
    bool brand;
    std::optional<int64_t> user;
    std::string code, message;
  };
  const std::vector<Case> cases = {{false, 4021, "unsupported_brand", "当前品牌暂不支持外部 AI 控制。"},
                                   {true, std::nullopt, "ai_command_disabled", "当前登录用户未开启外部 AI 控制。"}};
  for (const auto& c : cases) {
    brandEnabled_ = c.brand;
    userId_ = c.user;
    const size_t before = logLines().size();
    const OrderedJson reply = send(R"({"action":"list_skills","requestId":"q"})");
    EXPECT_EQ(reply["code"], c.code);
    EXPECT_EQ(reply["message"], c.message);
    EXPECT_TRUE(reply.contains("elapsedMs"));
    EXPECT_EQ(service_->receivedRecords[0].code, c.code);
    EXPECT_EQ(service_->receivedRecords[0].status, "failed");
    EXPECT_FALSE(service_->commandHandling.value());
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back()["stage"], "response.sent");
  }
}

TEST_F(AiCommandServiceTest, ARefusalBeforeAnyLogHasNoLogPath) {
  // Nothing logged in this process yet: not started, so no log file has been opened.
  const OrderedJson reply = send(R"({"action":"list_skills"})");
  EXPECT_EQ(reply["code"], "ai_command_disabled");
  EXPECT_FALSE(reply.contains("logPath"));
  EXPECT_TRUE(reply.contains("elapsedMs"));
}

TEST_F(AiCommandServiceTest, TheHandlingFlagStaysForAMomentAfterTheLastCommand) {
  startService();
  (void)send(R"({"action":"list_skills"})");
  EXPECT_TRUE(service_->commandHandling.value());
  clock_.advance(std::chrono::milliseconds(1000));
  (void)send(R"({"action":"list_skills"})");
  clock_.advance(std::chrono::milliseconds(1399));
  EXPECT_TRUE(service_->commandHandling.value());
  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(service_->commandHandling.value());
}

TEST_F(AiCommandServiceTest, TheLogFileIsNamedByTheDayOfItsFirstLine) {
  clock_.setNow(QDateTime(QDate(2025, 11, 9), QTime(23, 59, 59)));
  startService();
  const QString path = QString::fromStdString(*service_->logger.currentLogPath());
  EXPECT_EQ(path, folder_.path() + "/KQLog/AiCommand/AiCommand-2025-11-09.log");
  clock_.advance(std::chrono::milliseconds(2000));  // past midnight: the same file
  (void)send(R"({"action":"list_skills"})");
  EXPECT_EQ(QString::fromStdString(*service_->logger.currentLogPath()), path);
  EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(AiCommandServiceTest, LargeRequestsLeaveABoundedPrefixInTheLog) {
  startService();
  const QFileInfo log(QString::fromStdString(*service_->logger.currentLogPath()));
  const qint64 before = QFileInfo(log.filePath()).size();
  // Each request 1 MiB, with a three-byte character across the prefix's end.
  std::string raw;
  for (int i = 0; i < 40; ++i) {
    const std::string head = R"({"action":"list_skills","requestId":"big-)" + std::to_string(i) + R"(","note":")";
    raw = head + std::string(AiCommandLogger::kRawPrefixBytes - 1 - head.size(), 'x') + "中中";
    raw.resize((1 << 20) - 2, 'y');
    raw += R"("})";
    EXPECT_EQ(send(raw)["code"], "ok");
  }
  const qint64 grown = QFileInfo(log.filePath()).size() - before;
  EXPECT_LT(grown, 40 * 16 * 1024) << "40 requests of 1 MiB added " << grown << " bytes";
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 2u);
  const OrderedJson& received = lines[lines.size() - 2];
  ASSERT_EQ(received["stage"], "request.received");
  const std::string kept = received["details"]["raw"].get<std::string>();
  EXPECT_EQ(kept.size(), AiCommandLogger::kRawPrefixBytes - 1) << "cut before the character, not inside it";
  EXPECT_EQ(raw.compare(0, kept.size(), kept), 0);
  EXPECT_EQ(received["details"]["rawBytes"], raw.size());
}

TEST_F(AiCommandServiceTest, ALogPastItsLimitStartsAgainEmpty) {
  AiCommandLogger logger([this] { return folder_.path(); }, 4096);
  OrderedJson details = OrderedJson::object();
  details["text"] = std::string(1000, 'a');
  for (int i = 0; i < 12; ++i) logger.write(details, "step", "r" + std::to_string(i), "test.step");
  QFile file(QString::fromStdString(*logger.currentLogPath()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  EXPECT_LE(file.size(), 4096);
  ASSERT_GE(lines.size(), 2);
  EXPECT_NE(lines[lines.size() - 2].indexOf("\"requestId\":\"r11\""), -1) << "the last line is kept";
  EXPECT_EQ(lines[0].indexOf("\"requestId\":\"r0\""), -1) << "the first lines went with the restart";
}

TEST_F(AiCommandServiceTest, TheRunnerReachesTheServiceThroughTheChannel) {
  const auto call = [&](EncodableValue arguments) {
    const auto answer = testsupport::CallChannel(engine_.native_messenger(), kAiCommandPipeChannel, "handlePipeCommand",
                                                 std::make_unique<EncodableValue>(std::move(arguments)));
    return answer.success ? std::get<std::string>(*answer.success) : std::string("<no text>");
  };
  AiCommandNativeBridge bridge([this] { return engine_.app_messenger(); });
  bridge.configure(nullptr);
  EXPECT_EQ(call(EncodableValue(EncodableMap{{EncodableValue("request"), EncodableValue("{}")}})),
            R"({"ok":false,"code":"service_not_ready","message":"AI command service is not ready"})");
  EXPECT_TRUE(testsupport::CallChannel(engine_.native_messenger(), kAiCommandPipeChannel, "other", nullptr).notImplemented);

  startService();
  const auto reply = OrderedJson::parse(call(EncodableValue(EncodableMap{
      {EncodableValue("request"), EncodableValue(R"({"action":"list_skills","requestId":"c1"})")}})));
  EXPECT_EQ(reply["requestId"], "c1");
  EXPECT_EQ(reply["ok"], true);

  EXPECT_EQ(AiCommandNativeBridge::readRawCommand(nullptr), "");
  const EncodableValue text("raw text");
  EXPECT_EQ(AiCommandNativeBridge::readRawCommand(&text), "raw text");
  const EncodableValue number(EncodableMap{{EncodableValue("request"), EncodableValue(int32_t{5})}});
  EXPECT_EQ(AiCommandNativeBridge::readRawCommand(&number), "5");
  const EncodableValue nullRequest(EncodableMap{{EncodableValue("request"), EncodableValue()}});
  EXPECT_EQ(AiCommandNativeBridge::readRawCommand(&nullRequest), R"({"request":null})");
}

TEST_F(AiCommandServiceTest, ExportingTwiceWritesOnceAndAChangedFileIsMended) {
  const auto first = service_->ensureExported();
  ASSERT_TRUE(first.ok()) << first.errorMessage;
  EXPECT_EQ(QString::fromStdString(*first.value), folder_.path() + "/AiCommandDocs");
  const QDir folder(QString::fromStdString(*first.value));
  EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
            (QStringList{"ai_command_linux_examples.md", "ai_command_pipe_client.py", "ai_command_skills.md"}));
  const QString skills = folder.filePath("ai_command_skills.md");
  const auto inode = [](const QString& path) { return QFileInfo(path).fileTime(QFileDevice::FileMetadataChangeTime); };
  const auto before = QFileInfo(skills).lastModified();
  const auto changedBefore = inode(skills);
  QTest::qWait(20);
  ASSERT_TRUE(service_->ensureExported().ok());
  EXPECT_EQ(QFileInfo(skills).lastModified(), before);
  EXPECT_EQ(inode(skills), changedBefore);

  {
    QFile file(skills);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("changed");
  }
  ASSERT_TRUE(service_->ensureExported().ok());
  QFile file(skills);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("# AI command pipe: skills"));
}

}  // namespace
}  // namespace ai_command
