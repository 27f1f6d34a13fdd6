// The AI command service: starts and stops the runner's pipe server as the edition and
// the signed-in user's switch allow, answers every request line with one JSON reply
// (parse, checks, log, the skill), keeps the received commands and the short
// "handling" flag of the title bar. One object, in StartupServices' aiCommand slot.
// UI thread only.
#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai_command/ai_command_docs_service.h"
#include "ai_command/ai_command_logger.h"
#include "ai_command/ai_command_native_bridge.h"
#include "ai_command/ai_command_records.h"
#include "ai_command/ai_command_skill_registry.h"
#include "core/clock.h"
#include "core/rx.h"
#include "platform/shared_reply.h"
#include "shell/startup/services/ai_command_service.h"

namespace ai_command {

class AiCommandService final : public QObject, public shell::IAiCommandService {
 public:
  using SkillFactory = std::function<std::vector<std::shared_ptr<AiCommandSkill>>()>;
  static constexpr std::chrono::milliseconds kCommandActivity{1400};

  // Reads AiCommandEnvironment::current().
  AiCommandService();
  ~AiCommandService() override;

  // The built-in skills, registered again at every start (main hands them over).
  void setBuiltInSkills(SkillFactory skills);

  QCoro::Task<void> startIfEnabled() override;
  QCoro::Task<void> syncWithCurrentUserSetting();
  bool isEnabled() override;
  bool setEnabled(bool enabled) override;
  QCoro::Task<void> start() override;
  QCoro::Task<void> stop() override;
  bool isStarted() const override { return started_; }
  std::string lastStartFailureMessage() const override { return lastStartFailureMessage_.value_or(std::string()); }
  core::Result<std::string> ensureExported() override;

  // The reply text of one request line.
  QCoro::Task<std::string> handleRawCommand(std::string raw);

  // "tolmek_<app name>_ai_command", every run of other characters than A-Z a-z 0-9
  // _ . - made one "_".
  static std::string pipeNameFor(const std::string& appName);
  // Why the runner's status map says the start failed (or its message).
  static std::string readResultMessage(const OrderedJson& result);

  AiCommandLogger logger;
  AiCommandSkillRegistry registry;
  core::Rx<bool> serviceRunning{false};
  core::Rx<bool> commandHandling{false};
  core::RxList<AiCommandReceivedRecord> receivedRecords;

 private:
  QCoro::Task<void> startInternal();
  void setStartedState(bool started);
  void markCommandActivity();
  void clearCommandActivity();
  QDateTime recordReceivedCommand(const AiCommandRequest& request, const std::string& raw);
  void completeReceivedRecord(const std::string& requestId, const QDateTime& at, const AiCommandResponse& response);
  void recordInvalidCommand(const std::string& raw, const AiCommandResponse& response);
  // Writes "response.sent" and gives the reply text.
  std::string sendResponse(const AiCommandResponse& response);
  void logServerEvent(const std::string& stage, const std::string& message, OrderedJson details);

  AiCommandNativeBridge nativeBridge_;
  AiCommandDocsService docs_;
  SkillFactory builtInSkills_;
  bool started_ = false;
  std::shared_ptr<platform::SharedReply<bool>> starting_;
  std::string pipeName_;
  std::optional<std::string> lastStartFailureMessage_;
  core::TimerHandle commandHandlingTimer_;
};

}  // namespace ai_command
