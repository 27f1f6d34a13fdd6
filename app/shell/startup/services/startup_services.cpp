#include "shell/startup/services/startup_services.h"

#include <QCoroTask>

#include "core/service_locator.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/file_player_open_bridge.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/services/page_share_lan_host_startup.h"
#include "shell/startup/services/page_share_session_startup.h"
#include "shell/startup/services/provider_registration.h"

namespace shell {
namespace {

// Stand-ins until the real services exist: nothing to do, nothing to report.

class StandInStoreUpdateService final : public IStoreUpdateService {
 public:
  QCoro::Task<bool> shouldBlockStartupForPendingUpdate() override { co_return false; }
  void startPackageUpdateListener() override {}
  QCoro::Task<void> showUpdatingAndExit() override { co_return; }
  QCoro::Task<void> resumePendingUpdateProgressIfNeeded() override { co_return; }
};

class StandInClientPolicyService final : public IClientPolicyService {
 public:
  QCoro::Task<void> init() override { co_return; }
  QCoro::Task<void> checkStartupPolicy() override { co_return; }
};

class StandInPageShareGuestMediaService final : public IPageShareGuestMediaService {
 public:
  QCoro::Task<void> initialize() override { co_return; }
};

class StandInPageShareGuestService final : public IPageShareGuestService {
 public:
  QCoro::Task<void> initialize() override { co_return; }
};

class StandInAiCommandService final : public IAiCommandService {
 public:
  QCoro::Task<void> startIfEnabled() override { co_return; }
  bool isEnabled() override { return false; }
  bool setEnabled(bool enabled) override { return !enabled; }
  QCoro::Task<void> start() override {
    lastFailure_ = "ai_command_disabled";
    co_return;
  }
  QCoro::Task<void> stop() override { co_return; }
  bool isStarted() const override { return false; }
  std::string lastStartFailureMessage() const override { return lastFailure_; }
  core::Result<std::string> ensureExported() override {
    return core::Result<std::string>::failure("ai_command_disabled", "the AI command service is not part of this build");
  }

 private:
  std::string lastFailure_;
};

class StandInLiveExtensionWindowService final : public ILiveExtensionWindowService {
 public:
  void setChildLaunchArgs(const LiveExtensionLaunchArgs&) override {}
  QCoro::Task<void> closeAllExtensionWindows() override { co_return; }
  void scheduleStateSync() override {}
};

}  // namespace

QCoro::Task<void> IPageShareGuestService::shutdown() { co_return; }

core::Subscribers<PageShareApprovalNotice>& IPageShareSessionService::pendingApprovalNotices() {
  static core::Subscribers<PageShareApprovalNotice> none;
  return none;
}

FilePlayerBridgeSettings& IFilePlayerOpenBridge::settings() {
  static FilePlayerBridgeSettings settings;
  return settings;
}

StartupServices StartupServices::standIns() {
  return StartupServices{
      std::make_shared<StandInStoreUpdateService>(),         std::make_shared<StandInClientPolicyService>(),
      std::make_shared<AppProvider>(),                       std::make_shared<PageShareSessionStartup>(),
      std::make_shared<PageShareLanHostStartup>(),           std::make_shared<StandInPageShareGuestMediaService>(),
      std::make_shared<StandInPageShareGuestService>(),      std::make_shared<StandInAiCommandService>(),
      std::make_shared<StandInLiveExtensionWindowService>(), std::make_shared<FilePlayerOpenBridge>()};
}

StartupServices& StartupServices::instance() {
  static StartupServices services = standIns();
  return services;
}

}  // namespace shell
