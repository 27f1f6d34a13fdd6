// Fuzz target: any bytes as one AI command line. The readers never crash, and the
// service's dispatch (fake skills, a switched-on user) always yields one JSON object
// with the reply's four first keys.
#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai_command/ai_command_environment.h"
#include "ai_command/ai_command_service.h"
#include "ai_command/ai_command_settings.h"
#include "core/fake_clock.h"
#include "core/json_util.h"
#include "core/kv_store.h"
#include "fuzz_target.h"

namespace {

using ai_command::AiCommandResponse;
using ai_command::OrderedJson;

class EchoSkill final : public ai_command::AiCommandSkill {
 public:
  std::string action() const override { return "echo"; }
  std::string description() const override { return "echo"; }
  QCoro::Task<AiCommandResponse> handle(ai_command::AiCommandContext, ai_command::AiCommandRequest request) override {
    OrderedJson data = OrderedJson::object();
    data["id"] = request.intValue("id").value_or(0);
    data["flag"] = request.boolValue("flag");
    data["name"] = request.stringValue("name").value_or("");
    data["payload"] = request.payload;
    co_return AiCommandResponse::success(std::move(data), request.requestId);
  }
};

class ThrowSkill final : public ai_command::AiCommandSkill {
 public:
  std::string action() const override { return "throw"; }
  std::string description() const override { return "throw"; }
  QCoro::Task<AiCommandResponse> handle(ai_command::AiCommandContext, ai_command::AiCommandRequest) override {
    throw std::runtime_error("thrown \xff");
    co_return AiCommandResponse{};
  }
};

struct World {
  World() {
    static int argc = 1;
    static char name[] = "ai_request_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    core::Clock::setInstance(&clock);
    box = core::KvStore::open(folder.filePath("box.sqlite").toStdString());
    ai_command::AiCommandEnvironment environment;
    environment.brandEnabled = [] { return true; };
    environment.userId = []() -> std::optional<int64_t> { return 1; };
    environment.settingsBox = [this] { return box.get(); };
    environment.appName = [] { return std::string("Fuzz"); };
    environment.appDataPath = [this] { return folder.path(); };
    environment.messenger = [] { return nullptr; };
    ai_command::AiCommandEnvironment::install(std::move(environment));
    ai_command::AiCommandSettings::setEnabled(true);
    service = std::make_unique<ai_command::AiCommandService>();
    service->registry.registerSkill(std::make_shared<EchoSkill>());
    service->registry.registerSkill(std::make_shared<ThrowSkill>());
  }
  std::unique_ptr<QCoreApplication> app;
  core::FakeClock clock;
  QTemporaryDir folder;
  std::unique_ptr<core::KvStore> box;
  std::unique_ptr<ai_command::AiCommandService> service;
};

World& world() {
  static auto* made = new World;
  return *made;
}

}  // namespace

int ai_request_fuzz_input(const uint8_t* data, size_t size) {
  World& w = world();
  const std::string raw(reinterpret_cast<const char*>(data), size);
  try {
    const auto request = ai_command::AiCommandRequest::fromJsonText(raw);
    (void)request.intValue("id");
    (void)request.boolValue("flag");
    (void)request.stringValue("name");
  } catch (const ai_command::AiCommandFormatError&) {
  }
  std::optional<std::string> reply;
  w.service->handleRawCommand(raw).then([&](std::string text) { reply = std::move(text); });
  // The skills never wait: the task is done once it returns.
  if (!reply) std::abort();
  const auto parsed = core::json::parseOrdered(*reply);
  if (!parsed || !parsed->is_object()) std::abort();
  auto it = parsed->begin();
  for (const char* key : {"ok", "code", "message", "requestId"}) {
    if (it == parsed->end() || it.key() != key) std::abort();
    ++it;
  }
  // Keep the log and the record list from growing without end.
  if (w.service->receivedRecords.size() > ai_command::kMaxReceivedRecords) std::abort();
  if (const auto path = w.service->logger.currentLogPath()) std::remove(path->c_str());
  return 0;
}

std::vector<std::string> ai_request_fuzz_seeds() {
  return {
      R"({"action":"echo","requestId":"1","payload":{"id":"0x1f","flag":"yes","name":" a "}})",
      R"({"skill":"echo","request_id":7,"id":2.5})",
      R"({"action":"throw"})",
      R"({"action":"nope"})",
      R"([1,2])",
      "{",
      "",
      "{\"action\":\"echo\",\"name\":\"\xff\xfe\"}",
      R"({"action":"echo","payload":{"a":[[[[[[]]]]]]}})",
  };
}

FuzzSmokePlan aiRequestSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(ai_request_fuzz, aiRequestSmokePlan(ai_request_fuzz_seeds()))
