// The services of the signed-in main window that later work provides: the tray, the
// native player's mode and scene calls, desktop notifications, the Store update badge
// and the desktop-shortcut prompt. Each slot starts with a stand-in that behaves as the
// missing facility would when absent; later work (and tests) put their own into the
// slot. UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/rx.h"

namespace pages {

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

// The native player's calls the shell makes.
class IPlayerControl {
 public:
  virtual ~IPlayerControl() = default;
  // Completes at once without effect while the player is not initialised.
  virtual QCoro::Task<void> setCurrentMode(int playMode) = 0;
  // A full-screen scene of that mode and layout (with the child provider texture when
  // at least 1): its texture id, -1 while the player is not initialised.
  virtual QCoro::Task<int64_t> renderScene(int playMode, int layoutCode, int64_t providerTextureId) = 0;
  virtual QCoro::Task<void> unregisterScene(int64_t textureId, int64_t providerTextureId) = 0;
};

// A desktop notification's click target.
struct NotificationTarget {
  std::string deviceId;
  int channel = 0;
};

class IDesktopNotificationService {
 public:
  virtual ~IDesktopNotificationService() = default;
  // Empty clears the handler.
  virtual void setClickHandler(std::function<void(const NotificationTarget&)> handler) = 0;
  virtual QCoro::Task<void> startForCurrentUser() = 0;
  virtual void stop() = 0;
};

class IStoreBadgeService {
 public:
  virtual ~IStoreBadgeService() = default;
  // True while a newer version waits in the Store.
  virtual core::Rx<bool>& appUpdateBadgeVisible() = 0;
  virtual QCoro::Task<bool> checkNewVersionAvailableForBadge(std::string storeId) = 0;
  virtual void clearAppUpdateBadge() = 0;
};

class IDesktopShortcutService {
 public:
  virtual ~IDesktopShortcutService() = default;
  virtual QCoro::Task<void> maybePromptOnFirstLaunch() = 0;
};

struct MainWindowServices {
  std::shared_ptr<ITrayWindowService> tray;
  std::shared_ptr<IPlayerControl> player;
  std::shared_ptr<IDesktopNotificationService> notifications;
  std::shared_ptr<IStoreBadgeService> storeBadge;
  std::shared_ptr<IDesktopShortcutService> shortcut;

  // Stand-ins: no tray (every close is an exit: hiding without a tray icon would lose
  // the window), an uninitialised player (mode set at once, scene -1), no badge, no
  // notifications, no prompt.
  static MainWindowServices standIns();
  static MainWindowServices& instance();
};

}  // namespace pages
