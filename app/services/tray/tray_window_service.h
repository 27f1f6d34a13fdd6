// The main window's tray icon and its close action: the icon with its tooltip and
// menu ("打开主窗口", "退出应用"), bringing the window back, hiding it to the tray, and
// what a close of the window means (exit, hide to the tray, or nothing), asked or
// remembered in the settings box ("main_window_remembered_close_action").
//
// Linux form of the notification area: QSystemTrayIcon, a StatusNotifierItem when a
// StatusNotifierWatcher is on the session bus, else an XEmbed icon; with neither there
// is no tray, which the set-up reports as its failure; a close then exits without
// asking (there is nothing to hide the window to). UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace core {
class KvStore;
}

namespace services {

enum class MainWindowCloseAction { exit, minimizeToTray };
enum class MainWindowCloseResult { cancel, exit, minimizeToTray };

class ITrayWindowService {
 public:
  virtual ~ITrayWindowService() = default;
  // `exitAction` runs from the tray menu's exit entry (empty keeps the earlier one).
  virtual QCoro::Task<void> initialize(std::function<void()> exitAction) = 0;
  // The remembered choice, else the user's answer in the close dialog.
  virtual QCoro::Task<MainWindowCloseResult> resolveMainWindowCloseResult() = 0;
  virtual QCoro::Task<void> hideMainWindowToTray() = 0;
  virtual QCoro::Task<void> showMainWindow() = 0;
  virtual QCoro::Task<void> dispose() = 0;
};

// What the close dialog answered.
struct CloseActionQuestion {
  enum class Outcome { noWindow, dismissed, answered } outcome = Outcome::noWindow;
  MainWindowCloseAction action = MainWindowCloseAction::exit;
  bool remember = false;
};

struct TrayWindowEnvironment {
  std::function<QWidget*()> mainWindow;
  std::function<core::KvStore*()> settingsBox;
  std::function<std::string()> appName;
  // The app's language code ("zh", "en"), else the system's.
  std::function<std::string()> languageCode;
  std::function<QString()> assetFolder;
  std::function<QCoro::Task<CloseActionQuestion>()> askCloseAction;

  // The start-up's window, its settings box, the package information, the UI locale,
  // bin/data/fluxor_assets. No question: the pages install theirs.
  static TrayWindowEnvironment processDefaults();
};

class TrayWindowService final : public QObject, public ITrayWindowService {
  Q_OBJECT
 public:
  static constexpr const char* kRememberedCloseActionKey = "main_window_remembered_close_action";
  static constexpr const char* kShowWindowKey = "show_window";
  static constexpr const char* kExitAppKey = "exit_app";

  explicit TrayWindowService(TrayWindowEnvironment environment);
  ~TrayWindowService() override;

  void setCloseQuestion(std::function<QCoro::Task<CloseActionQuestion>()> ask) {
    environment_.askCloseAction = std::move(ask);
  }

  QCoro::Task<void> initialize(std::function<void()> exitAction) override;
  QCoro::Task<MainWindowCloseResult> resolveMainWindowCloseResult() override;
  QCoro::Task<void> hideMainWindowToTray() override;
  QCoro::Task<void> showMainWindow() override;
  QCoro::Task<void> dispose() override;

  std::optional<MainWindowCloseAction> rememberedCloseAction() const;
  [[nodiscard]] bool rememberCloseAction(MainWindowCloseAction action);
  [[nodiscard]] bool clearRememberedCloseAction();
  QString rememberedCloseActionLabel() const;

  bool isInitialized() const { return initialized_; }
  QSystemTrayIcon* trayIcon() const { return tray_.get(); }
  // What the tray's menu holds: (key, label), separators as an empty key.
  std::vector<std::pair<std::string, QString>> menuItems() const;
  // A menu entry chosen (also what the tray's events call).
  void onMenuItem(const std::string& key);

 private:
  bool setUpTray();
  void buildMenu();

  TrayWindowEnvironment environment_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QMenu> menu_;
  std::function<void()> onExitRequested_;
  bool initialized_ = false;
  bool showingCloseDialog_ = false;
};

}  // namespace services
