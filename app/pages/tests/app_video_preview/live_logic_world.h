// A live page controller over a world of its own: an empty locator, a settings box
// file, a signed-in user, the account's device list with listed cameras, and the
// extension window stand-in whose contexts a test may fill.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "core/scoped_locator.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "platform/scoped_user_manager.h"

namespace pages::live_logic_test {

inline constexpr int64_t kUserId = 7;

struct LiveLogicWorld {
  LiveLogicWorld();
  ~LiveLogicWorld();

  // Lists a camera (type "IPC"); `clientPtr` above 0 is given to its session.
  void listCamera(const std::string& id, int64_t clientPtr = 0, const std::string& password = "pw");
  // Builds the controller on the world's services (player: the process-wide facade
  // unless `player` is given).
  // `devices`: the page's device directory (none: the page's own).
  AppVideoPreviewLogic& makeController(player_binding::AppPlayerDesktop* player = nullptr,
                                       std::shared_ptr<LiveDeviceDirectory> devices = nullptr);

  testsupport::ScopedGlobalLocator locator;
  QTemporaryDir dir;
  std::unique_ptr<core::KvStore> settings;
  std::unique_ptr<core::KvStore> preferences;
  std::shared_ptr<const core::SecretProtector> protector;
  testsupport::ScopedUserManager user;
  std::shared_ptr<NoLiveExtensionWindows> extensions = std::make_shared<NoLiveExtensionWindows>();
  // The page-share sessions the controller is made with (none: the stand-in).
  std::shared_ptr<PageShareSessionService> pageShare;
  // The device-recording tab's refresh after a live recording ends (none: the tab's own).
  std::shared_ptr<LocalPlaybackRefresh> localPlayback;
  std::unique_ptr<AppVideoPreviewLogic> controller;
};

}  // namespace pages::live_logic_test
