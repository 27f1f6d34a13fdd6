// The services the start-up calls whose implementations come with later work. Each
// slot starts with a stand-in that does nothing and answers "no"; later work (and
// tests) put their own implementation into the slot before the start-up runs.
#pragma once

#include <memory>

#include "shell/startup/services/ai_command_service.h"
#include "shell/startup/services/app_provider.h"
#include "shell/startup/services/client_policy_service.h"
#include "shell/startup/services/file_player_open_bridge.h"
#include "shell/startup/services/live_extension_window_service.h"
#include "shell/startup/services/page_share_services.h"
#include "shell/startup/services/store_update_service.h"

namespace shell {

struct StartupServices {
  std::shared_ptr<IStoreUpdateService> storeUpdate;
  std::shared_ptr<IClientPolicyService> clientPolicy;
  std::shared_ptr<IAppProvider> appProvider;
  std::shared_ptr<IPageShareSessionService> pageShareSession;
  std::shared_ptr<IPageShareLanHostService> pageShareLanHost;
  std::shared_ptr<IPageShareGuestMediaService> pageShareGuestMedia;
  std::shared_ptr<IPageShareGuestService> pageShareGuest;
  std::shared_ptr<IAiCommandService> aiCommand;
  std::shared_ptr<ILiveExtensionWindowService> liveExtension;
  std::shared_ptr<IFilePlayerOpenBridge> filePlayerBridge;

  // Every slot filled with its stand-in.
  static StartupServices standIns();
  // The process's services; stand-ins until replaced.
  static StartupServices& instance();
};

}  // namespace shell
