// The services of the signed-in main window: the tray and its close action, the native
// player's mode and scene calls, desktop notifications, the Store update badge and the
// desktop-shortcut prompt. The desktop services (app/services) fill the tray,
// notification, Store badge and shortcut slots, with this page family's dialogs; the
// player keeps a stand-in that behaves as the missing facility would until its work
// lands. Tests put their own into a slot. UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/rx.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/shortcut/desktop_shortcut_service.h"
#include "services/tray/tray_window_service.h"

namespace pages {

using services::IDesktopNotificationService;
using services::IDesktopShortcutService;
using services::ITrayWindowService;
using services::MainWindowCloseResult;
using services::NotificationTarget;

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

class IStoreBadgeService {
 public:
  virtual ~IStoreBadgeService() = default;
  // True while a newer version waits in the Store.
  virtual core::Rx<bool>& appUpdateBadgeVisible() = 0;
  virtual QCoro::Task<bool> checkNewVersionAvailableForBadge(std::string storeId) = 0;
  virtual void clearAppUpdateBadge() = 0;
};

struct MainWindowServices {
  std::shared_ptr<ITrayWindowService> tray;
  std::shared_ptr<IPlayerControl> player;
  std::shared_ptr<IDesktopNotificationService> notifications;
  std::shared_ptr<IStoreBadgeService> storeBadge;
  std::shared_ptr<IDesktopShortcutService> shortcut;

  // The desktop services with this page family's dialogs, an uninitialised player
  // (mode set at once, scene -1) and the process's Store update service's badge.
  static MainWindowServices processDefaults();
  static MainWindowServices& instance();
};

// Puts the desktop services into the start-up's slots (the client policy with its notice
// dialog) and gives the native player the fixed paths of the video caches. Called once
// by the app entry.
void installDesktopServices();

}  // namespace pages
