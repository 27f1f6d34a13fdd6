#include "shell/startup/app_startup.h"

#include <QCoroTask>
#include <QDir>
#include <memory>

#include "cloud_api/app_web_api/preference_reader.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "core/clock.h"
#include "device/basis_device.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/cross_platform_paths.h"
#include "shell/startup/interrupt_signal.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/client_configuration.h"
#include "shell/startup/console.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/startup_run.h"
#include "shell/startup/startup_steps.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace shell {
namespace {

constexpr const char* kStoreUpdatePending = "应用商店更新尚未完成，阻止旧版本启动";
constexpr const char* kPayloadDecodeFailed = "解析子窗口命令行参数失败: ";
constexpr int kBadConfigurationExit = 2;

struct StartupState {
  std::shared_ptr<StartupRun> run;
  std::optional<ProcessKind> kind;  // once chosen
};

StartupState& state() {
  static StartupState held;
  return held;
}

// The protector of stored credentials, keyed per user in the app-data folder.
void configureSecrets(const QString& appData) {
  if (appData.isEmpty() || core::SecretProtector::instance()) return;
  std::string error;
  if (!core::SecretProtector::configure(core::SecretProtector::keyFileIn(appData.toStdString()), &error))
    KQLog::warn("secret protector unavailable: " + error);
}

QCoro::Task<void> startChosenKind(StartupRun& run) {
  switch (run.choice.kind) {
    case ProcessKind::liveExtensionWindow:
      co_await startLiveExtensionWindow(run);
      break;
    case ProcessKind::subWindow:
      co_await startSubWindow(run);
      break;
    case ProcessKind::pageShareReceiver:
      co_await startPageShareReceiver(run);
      break;
    case ProcessKind::filePlayer:
      co_await startFilePlayer(run);
      break;
    case ProcessKind::mainWindow:
      co_await startMainWindow(run);
      break;
  }
}

}  // namespace

QCoro::Task<void> AppStartup::run(StartupContext context) {
  StartupState& held = state();
  const auto shared = std::make_shared<StartupRun>();
  held.run = shared;
  held.kind.reset();
  StartupRun& run = *shared;
  run.arguments = std::move(context.arguments);
  // The services the client talks to: a configuration that cannot be used stops the
  // start before any window or folder, with the reason on standard error.
  const ConfigurationOutcome configuration = readClientConfiguration(run.arguments);
  std::string configurationError = configuration.error;
  if (configurationError.empty()) applyClientConfiguration(configuration.configuration, &configurationError);
  if (!configurationError.empty()) {
    consoleError(QString::fromStdString(configurationError + "; not starting"));
    endProcess(kBadConfigurationExit);
    co_return;
  }
  run.messenger = context.messenger;
  run.ownedWindow = std::make_unique<StartupWindow>(context.view);
  run.window = run.ownedWindow.get();
  run.window->holdOffScreen();
  run.start = core::Clock::instance().now();

  const QString appData = CrossPlatformPaths::getAppDataPath();
  if (!appData.isEmpty()) QDir().mkpath(CrossPlatformPaths::getAppDataPath(QLatin1String(kLogFolderName)));
  AppGlobal::ensurePackageInfo();
  configureSecrets(appData);
  stores::DeviceManager::getInstance().setAppFolder(appData.toStdString());
  stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
  if (!appData.isEmpty()) device::BasisDevice::setDocumentsRoot(std::filesystem::path(appData.toStdString()) / "documents");

  StartupServices& services = StartupServices::instance();
  if (co_await services.storeUpdate->shouldBlockStartupForPendingUpdate()) {
    openKindLog(run, placesFor(ProcessKind::mainWindow));
    KQLog::warn(kStoreUpdatePending);
    co_await services.storeUpdate->showUpdatingAndExit();
    endProcess(0);
    co_return;
  }
  services.storeUpdate->startPackageUpdateListener();

  run.choice = chooseProcessKind(run.arguments, AppGlobal::packageInfo().appName);
  held.kind = run.choice.kind;
  if (!run.choice.subWindowPayloadError.empty()) run.pendingError = kPayloadDecodeFailed + run.choice.subWindowPayloadError;
  co_await startChosenKind(run);
}

std::optional<ProcessKind> AppStartup::currentKind() { return state().kind; }

StartupWindow* AppStartup::window() { return state().run ? state().run->window : nullptr; }

core::Navigator* AppStartup::rootNavigator() { return state().run ? state().run->root.data() : nullptr; }

void AppStartup::shutdown() {
  if (PortLockManager::isHeld()) PortLockManager::cleanup();
  InterruptSignal::stop();
  core::Locator::global().reset();
  platform::UserManager::getInstance().attach(nullptr);
  stores::Preferences::instance().attach(nullptr);
  cloud_api::setProcessPreferences(nullptr);
  cloud_api::setProcessClientPreferences(nullptr);
  AppStores::close();
  state().run.reset();
  state().kind.reset();
  KQLog::shutdown();
}

}  // namespace shell
