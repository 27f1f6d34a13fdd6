#include "ai_command/ai_command_service.h"

#include <cxxabi.h>

#include <QCoroTask>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "ai_command/ai_command_environment.h"
#include "ai_command/ai_command_settings.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "logging/kq_log.h"
#include "translations/tr.h"

namespace ai_command {
namespace {

// The exception's type and text, which is what this log keeps of a failure.
std::string stackTraceOf(const std::exception& error) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  std::string type = status == 0 && name ? name : typeid(error).name();
  std::free(name);
  return type + ": " + error.what();
}

OrderedJson pipeDetails(const std::string& pipeName) {
  OrderedJson details = OrderedJson::object();
  details["pipeName"] = pipeName;
  return details;
}

}  // namespace

AiCommandService::AiCommandService()
    : logger(AiCommandEnvironment::current().appDataPath),
      nativeBridge_(AiCommandEnvironment::current().messenger),
      docs_(AiCommandEnvironment::current().appDataPath) {}

AiCommandService::~AiCommandService() { commandHandlingTimer_.cancel(); }

void AiCommandService::setBuiltInSkills(SkillFactory skills) { builtInSkills_ = std::move(skills); }

std::string AiCommandService::pipeNameFor(const std::string& appName) {
  const std::string raw = "tolmek_" + appName + "_ai_command";
  std::string name;
  bool inRun = false;
  for (const char ch : raw) {
    const bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                         ch == '_' || ch == '.' || ch == '-';
    if (allowed) {
      name += ch;
      inRun = false;
    } else if (!inRun) {
      name += '_';
      inRun = true;
    }
  }
  return name;
}

std::string AiCommandService::readResultMessage(const OrderedJson& result) {
  const auto text = [&](const char* key) {
    if (!result.is_object() || !result.contains(key)) return std::string();
    return stringForm(result.at(key));
  };
  const std::string code = text("code");
  const std::string message = text("message");
  if (message.empty()) return code.empty() ? "unknown_error" : code;
  if (!code.empty() && code != "ok") return message + " (" + code + ")";
  return message;
}

bool AiCommandService::isEnabled() { return AiCommandSettings::isEnabled(); }

bool AiCommandService::setEnabled(bool enabled) {
  try {
    AiCommandSettings::setEnabled(enabled);
    return true;
  } catch (const std::exception& error) {
    KQLog::error(std::string("AI command switch not stored: ") + error.what() + "\n");
    return false;
  }
}

core::Result<std::string> AiCommandService::ensureExported() {
  try {
    return core::Result<std::string>::success(docs_.ensureExported().toStdString());
  } catch (const std::exception& error) {
    return core::Result<std::string>::failure("export_failed", error.what());
  }
}

void AiCommandService::setStartedState(bool started) {
  started_ = started;
  serviceRunning.set(started);
  if (!started) {
    clearCommandActivity();
    receivedRecords.clear();
  }
}

QCoro::Task<void> AiCommandService::startIfEnabled() { co_await syncWithCurrentUserSetting(); }

QCoro::Task<void> AiCommandService::syncWithCurrentUserSetting() {
  auto self = core::guard(this);
  if (AiCommandSettings::isSupported()) {
    if (AiCommandSettings::isEnabled()) {
      co_await start();
    } else {
      co_await stop();
    }
    co_return;
  }
  (void)setEnabled(false);
  CORE_GUARD_OR_RETURN(self);
  co_await stop();
}

QCoro::Task<void> AiCommandService::start() {
  if (!AiCommandSettings::isSupported()) {
    setStartedState(false);
    lastStartFailureMessage_ = "unsupported_brand";
    co_return;
  }
  if (!AiCommandSettings::isEnabled()) {
    setStartedState(false);
    lastStartFailureMessage_ = "ai_command_disabled";
    co_return;
  }
  if (started_) co_return;
  if (starting_) {
    co_await platform::SharedReply<bool>::wait(starting_);
    co_return;
  }
  auto mine = std::make_shared<platform::SharedReply<bool>>();
  starting_ = mine;
  std::exception_ptr failure;
  try {
    co_await startInternal();
  } catch (...) {
    failure = std::current_exception();
  }
  if (starting_ == mine) starting_.reset();
  mine->set(true);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AiCommandService::startInternal() {
  auto self = core::guard(this);
  logger.ensureInitialized();
  if (builtInSkills_) {
    for (auto& skill : builtInSkills_()) registry.registerSkill(std::move(skill));
  }
  nativeBridge_.configure([this](std::string raw) { return handleRawCommand(std::move(raw)); });
  pipeName_ = pipeNameFor(AiCommandEnvironment::current().appName());
  const std::string pipeName = pipeName_;
  OrderedJson result;
  try {
    result = co_await nativeBridge_.startServer(pipeName);
  } catch (const std::exception& error) {
    if (!self) throw;
    setStartedState(false);
    lastStartFailureMessage_ = error.what();
    OrderedJson details = pipeDetails(pipeName);
    details["stackTrace"] = stackTraceOf(error);
    logServerEvent("server.start.error", std::string("AI 本机通信服务启动异常: ") + error.what(), std::move(details));
    KQLog::error("AI command pipe start failed: pipe=" + pipeName + " error=" + error.what() + "\n");
    co_return;
  }
  CORE_GUARD_OR_RETURN(self);
  if (!result.is_object()) result = OrderedJson::object();
  const bool started = result.contains("ok") && result.at("ok").is_boolean() && result.at("ok").get<bool>();
  setStartedState(started);
  lastStartFailureMessage_ = started ? std::nullopt : std::optional<std::string>(readResultMessage(result));
  OrderedJson details = pipeDetails(pipeName);
  details["result"] = result;
  logServerEvent(started ? "server.start" : "server.start.failed",
                 started ? "AI 本机通信服务启动" : "AI 本机通信服务启动失败", std::move(details));
  const std::string line = "AI command pipe start: pipe=" + pipeName + " result=" + core::json::dump(result) + "\n";
  if (started) {
    KQLog::info(line);
  } else {
    KQLog::error(line);
  }
}

QCoro::Task<void> AiCommandService::stop() {
  auto self = core::guard(this);
  if (starting_) {
    co_await platform::SharedReply<bool>::wait(starting_);
    CORE_GUARD_OR_RETURN(self);
  }
  if (!started_) {
    setStartedState(false);
    co_return;
  }
  logger.ensureInitialized();
  const std::string pipeName = pipeName_;
  OrderedJson result;
  try {
    result = co_await nativeBridge_.stopServer();
  } catch (const std::exception& error) {
    if (!self) throw;
    OrderedJson details = pipeDetails(pipeName);
    details["stackTrace"] = stackTraceOf(error);
    logServerEvent("server.stop.error", std::string("AI 本机通信服务停止异常: ") + error.what(), std::move(details));
    KQLog::error("AI command pipe stop failed: pipe=" + pipeName + " error=" + error.what() + "\n");
    co_return;
  }
  CORE_GUARD_OR_RETURN(self);
  setStartedState(false);
  OrderedJson details = pipeDetails(pipeName);
  details["result"] = result;
  logServerEvent("server.stop", "AI 本机通信服务停止", std::move(details));
  KQLog::info("AI command pipe stop: pipe=" + pipeName + " result=" + core::json::dump(result) + "\n");
}

void AiCommandService::logServerEvent(const std::string& stage, const std::string& message, OrderedJson details) {
  logger.write(details, message, "system", stage);
}

void AiCommandService::markCommandActivity() {
  commandHandling.set(true);
  commandHandlingTimer_.cancel();
  commandHandlingTimer_ =
      core::Clock::instance().singleShot(kCommandActivity, this, [this] { commandHandling.set(false); });
}

void AiCommandService::clearCommandActivity() {
  commandHandlingTimer_.cancel();
  commandHandlingTimer_ = {};
  commandHandling.set(false);
}

QDateTime AiCommandService::recordReceivedCommand(const AiCommandRequest& request, const std::string& raw) {
  QDateTime at = core::Clock::instance().now();
  receivedRecords.update([&](auto& records) { addRecord(records, receivedRecord(request, raw, at)); });
  return at;
}

void AiCommandService::completeReceivedRecord(const std::string& requestId, const QDateTime& at,
                                              const AiCommandResponse& response) {
  auto records = receivedRecords.value();
  if (completeRecord(records, requestId, at, response)) receivedRecords.assign(std::move(records));
}

void AiCommandService::recordInvalidCommand(const std::string& raw, const AiCommandResponse& response) {
  const QDateTime at = core::Clock::instance().now();
  receivedRecords.update([&](auto& records) { addRecord(records, invalidRecord(raw, response, at)); });
}

std::string AiCommandService::sendResponse(const AiCommandResponse& response) {
  OrderedJson details = OrderedJson::object();
  details["response"] = response.toJson();
  logger.write(details, response.message, response.requestId, "response.sent");
  return response.toJsonText();
}

QCoro::Task<std::string> AiCommandService::handleRawCommand(std::string raw) {
  auto self = core::guard(this);
  const int64_t startedAt = core::Clock::instance().monotonicMs();
  const auto elapsed = [startedAt] { return core::Clock::instance().monotonicMs() - startedAt; };
  std::string workingId = generatedId("parse-");
  std::optional<AiCommandRequest> request;
  std::optional<QDateTime> recordedAt;
  std::optional<AiCommandResponse> response;
  std::optional<std::string> failureText;
  std::string failureTrace;
  try {
    request = AiCommandRequest::fromJsonText(raw);
    workingId = request->requestId;
    recordedAt = recordReceivedCommand(*request, raw);
    std::optional<AiCommandResponse> refusal;
    if (!AiCommandSettings::isSupported()) {
      refusal =
          AiCommandResponse::failure("unsupported_brand", shell::trNoop("当前品牌暂不支持外部 AI 控制。"), workingId);
    } else if (!AiCommandSettings::isEnabled()) {
      refusal = AiCommandResponse::failure("ai_command_disabled", shell::trNoop("当前登录用户未开启外部 AI 控制。"),
                                           workingId);
    }
    if (refusal) {
      // The path as it was before this command wrote anything.
      const AiCommandResponse answer = refusal->copyWith(elapsed(), logger.currentLogPath());
      completeReceivedRecord(answer.requestId, *recordedAt, answer);
      co_return sendResponse(answer);
    }
    OrderedJson details = OrderedJson::object();
    AiCommandLogger::putRawText(details, raw);
    logger.write(details, "收到 AI 指令", workingId, "request.received");
    markCommandActivity();
    response = co_await registry.handle(AiCommandContext{&registry, &logger}, *request);
  } catch (const std::exception& error) {
    failureText = error.what();
    failureTrace = stackTraceOf(error);
  }
  if (!self) throw std::runtime_error("the AI command service is gone");
  if (failureText) {
    response = request ? AiCommandResponse::failure("internal_error", shell::trNoop("AI 指令执行异常: ") + *failureText,
                                                    workingId)
                       : AiCommandResponse::failure("invalid_request",
                                                    shell::trNoop("AI 指令 JSON 格式无效: ") + *failureText, workingId);
    OrderedJson details = OrderedJson::object();
    details["stackTrace"] = failureTrace;
    if (!raw.empty()) AiCommandLogger::putRawText(details, raw);
    logger.write(details, response->message, workingId, "request.error");
  }
  const AiCommandResponse answer = response->copyWith(elapsed(), logger.currentLogPath());
  if (recordedAt) {
    completeReceivedRecord(request->requestId, *recordedAt, answer);
  } else {
    recordInvalidCommand(raw, answer);
  }
  co_return sendResponse(answer);
}

}  // namespace ai_command
