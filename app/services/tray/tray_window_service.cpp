#include "services/tray/tray_window_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "core/coro.h"
#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "services/tray/tray_icon_table.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/startup_window.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "translations/ui_locale.h"

namespace services {

namespace tray_window_service {

constexpr const char* kRememberExit = "exit";
constexpr const char* kRememberTray = "minimize_to_tray";

struct MenuRow {
  const char* key;  // empty: a separator
  const char* label;
};
constexpr MenuRow kMenu[] = {
    {TrayWindowService::kShowWindowKey, shell::trNoop("打开主窗口")},
    {"", nullptr},
    {TrayWindowService::kExitAppKey, shell::trNoop("退出应用")},
};

std::string languageOfProcess() {
  if (const auto locale = shell::AppTranslationService::currentLocale()) return locale->language;
  return QLocale::system().name().toStdString();
}

}  // namespace tray_window_service

using namespace tray_window_service;

TrayWindowEnvironment TrayWindowEnvironment::processDefaults() {
  TrayWindowEnvironment environment;
  environment.mainWindow = []() -> QWidget* {
    shell::StartupWindow* window = shell::AppStartup::window();
    return window ? window->window() : nullptr;
  };
  environment.settingsBox = [] { return shell::AppStores::settingsBox(); };
  environment.appName = [] { return shell::AppGlobal::packageInfo().appName; };
  environment.languageCode = languageOfProcess;
  environment.assetFolder = [] { return QCoreApplication::applicationDirPath() + QStringLiteral("/data/fluxor_assets"); };
  return environment;
}

TrayWindowService::TrayWindowService(TrayWindowEnvironment environment) : environment_(std::move(environment)) {}

TrayWindowService::~TrayWindowService() = default;

std::vector<std::pair<std::string, QString>> TrayWindowService::menuItems() const {
  std::vector<std::pair<std::string, QString>> items;
  for (const auto& row : kMenu) items.emplace_back(row.key, row.label ? shell::trKey(row.label) : QString());
  return items;
}

void TrayWindowService::buildMenu() {
  if (!menu_) menu_ = std::make_unique<QMenu>();
  menu_->clear();
  for (const auto& [key, label] : menuItems()) {
    if (key.empty()) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(label);
    action->setObjectName(QString::fromStdString(key));
    connect(action, &QAction::triggered, this, [this, key = key] { onMenuItem(key); });
  }
  if (tray_) tray_->setContextMenu(menu_.get());
}

void TrayWindowService::onMenuItem(const std::string& key) {
  if (key == kShowWindowKey) {
    core::launch(showMainWindow(), "show the main window from the tray");
  } else if (key == kExitAppKey) {
    if (onExitRequested_) onExitRequested_();
  }
}

bool TrayWindowService::setUpTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    KQLog::error("初始化系统托盘失败: no system tray (no StatusNotifierWatcher on the session bus, no XEmbed tray)");
    return false;
  }
  tray_ = std::make_unique<QSystemTrayIcon>();
  const std::string appName = environment_.appName ? environment_.appName() : std::string();
  const bool chinese =
      shell::canonicalLanguage(shell::parseUiLocale(environment_.languageCode ? environment_.languageCode() : "").language) == "zh";
  const QString folder = environment_.assetFolder ? environment_.assetFolder() : QString();
  const QString iconFile = QDir::cleanPath(QDir(folder).filePath(QString::fromStdString(trayIconPath(appName, chinese, folder))));
  tray_->setIcon(QIcon(iconFile));
  tray_->setToolTip(trayToolTip(appName));
  connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // The left button shows the window; the right one opens the menu (Qt does that).
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      core::launch(showMainWindow(), "show the main window from the tray");
  });
  buildMenu();
  tray_->show();
  return true;
}

QCoro::Task<void> TrayWindowService::initialize(std::function<void()> exitAction) {
  if (exitAction) onExitRequested_ = std::move(exitAction);
  if (initialized_) {
    buildMenu();
    co_return;
  }
  initialized_ = setUpTray();
  if (!initialized_) tray_.reset();
}

QCoro::Task<void> TrayWindowService::showMainWindow() {
  QWidget* window = environment_.mainWindow ? environment_.mainWindow() : nullptr;
  if (!window) {
    KQLog::error("显示主窗口失败: no main window");
    co_return;
  }
  if (window->isMinimized())
    window->showNormal();
  else
    window->show();
  window->raise();
  window->activateWindow();
}

QCoro::Task<void> TrayWindowService::hideMainWindowToTray() {
  if (!initialized_) {
    auto setUp = initialize({});  // made before the await (GCC 12)
    co_await std::move(setUp);
  }
  if (!initialized_) co_return;  // without a tray the window stays: hiding would lose it
  QWidget* window = environment_.mainWindow ? environment_.mainWindow() : nullptr;
  if (!window) {
    KQLog::error("隐藏主窗口到托盘失败: no main window");
    co_return;
  }
  window->hide();
}

QCoro::Task<void> TrayWindowService::dispose() {
  if (!initialized_) co_return;
  if (tray_) tray_->hide();
  tray_.reset();
  initialized_ = false;
}

std::optional<MainWindowCloseAction> TrayWindowService::rememberedCloseAction() const {
  core::KvStore* box = environment_.settingsBox ? environment_.settingsBox() : nullptr;
  const std::string stored = box ? box->getString(kRememberedCloseActionKey).value_or("") : std::string();
  if (stored == kRememberExit) return MainWindowCloseAction::exit;
  if (stored == kRememberTray) return MainWindowCloseAction::minimizeToTray;
  return std::nullopt;
}

bool TrayWindowService::rememberCloseAction(MainWindowCloseAction action) {
  core::KvStore* box = environment_.settingsBox ? environment_.settingsBox() : nullptr;
  return box && box->set(kRememberedCloseActionKey,
                         core::KvValue(std::string(action == MainWindowCloseAction::exit ? kRememberExit : kRememberTray)));
}

bool TrayWindowService::clearRememberedCloseAction() {
  core::KvStore* box = environment_.settingsBox ? environment_.settingsBox() : nullptr;
  return box && box->remove(kRememberedCloseActionKey);
}

QString TrayWindowService::rememberedCloseActionLabel() const {
  const auto remembered = rememberedCloseAction();
  if (!remembered) return shell::trKey("每次询问");
  return *remembered == MainWindowCloseAction::minimizeToTray ? shell::trKey("最小化到托盘") : shell::trKey("退出应用");
}

QCoro::Task<MainWindowCloseResult> TrayWindowService::resolveMainWindowCloseResult() {
  // A desktop without a tray host has nothing to hide the window to: offering it would
  // be a choice that cannot work, and a remembered one would leave a window that never
  // closes. The tray is tried once more; without it a close exits.
  if (!initialized_) {
    auto setUp = initialize({});  // made before the await (GCC 12)
    co_await std::move(setUp);
    if (!initialized_) co_return MainWindowCloseResult::exit;
  }
  if (const auto remembered = rememberedCloseAction())
    co_return *remembered == MainWindowCloseAction::minimizeToTray ? MainWindowCloseResult::minimizeToTray
                                                                   : MainWindowCloseResult::exit;
  if (showingCloseDialog_) co_return MainWindowCloseResult::cancel;
  showingCloseDialog_ = true;
  auto self = core::guard(this);
  CloseActionQuestion question;
  if (environment_.askCloseAction) question = co_await environment_.askCloseAction();
  if (!self) co_return MainWindowCloseResult::cancel;
  showingCloseDialog_ = false;
  switch (question.outcome) {
    case CloseActionQuestion::Outcome::noWindow:
      co_return MainWindowCloseResult::exit;  // nothing to ask in: the close exits, nothing stored
    case CloseActionQuestion::Outcome::dismissed:
      co_return MainWindowCloseResult::cancel;
    case CloseActionQuestion::Outcome::answered:
      break;
  }
  if (question.remember && !rememberCloseAction(question.action)) KQLog::warn("保存关闭主窗口选择失败");
  co_return question.action == MainWindowCloseAction::minimizeToTray ? MainWindowCloseResult::minimizeToTray
                                                                     : MainWindowCloseResult::exit;
}

}  // namespace services
