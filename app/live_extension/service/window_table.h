// The main process's table of its extension windows: each admitted window with its
// cells' context, range scene, sub render windows, process and connection; the launches
// that have not said hello yet; and the devices whose window the user closed. Shared by
// the window service's parts; UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "live_extension/link/live_extension_connection.h"
#include "live_extension/service/child_process.h"
#include "pages/app_video_preview/live_extension_contexts.h"
#include "pages/app_video_preview/standins/page_share_services.h"
#include "platform/shared_reply.h"

namespace live_extension {

// One window's state in the main process beside its cells' context.
struct ExtensionWindow {
  std::shared_ptr<pages::LiveExtensionWindowContext> context;
  std::optional<pages::PageSceneLease> sceneLease;
  std::vector<std::pair<std::shared_ptr<ChildProcess>, pages::PageSceneLease>> subWindows;
  int nextSubWindowSequence = 1;
  std::shared_ptr<ChildProcess> process;
  std::shared_ptr<LiveExtensionConnection> connection;
  uint64_t admission = 0;  // the order of connecting
};
using ExtensionWindowPtr = std::shared_ptr<ExtensionWindow>;

// A launch whose window has not said hello yet.
struct PendingLaunch {
  int windowId = 0;
  ExtensionWindowPtr window;
  std::shared_ptr<platform::SharedReply<core::Result<ExtensionWindowPtr>>> ready =
      std::make_shared<platform::SharedReply<core::Result<ExtensionWindowPtr>>>();
};

struct WindowTable {
  std::map<std::string, std::shared_ptr<PendingLaunch>> pending;  // by token
  std::map<int, ExtensionWindowPtr> connections;                  // by window id
  std::set<std::string> manuallyClosedDeviceIds;
  uint64_t nextAdmission = 1;  // windows are chosen in the order they connected
  int primaryCellCount = 64;

  // Connected and not closing.
  static bool isUsable(const ExtensionWindow& window);
  std::set<int> windowIdsInUse() const;
  std::vector<const pages::LiveExtensionWindowContext*> allContexts() const;
  // The usable window of that id, else null.
  ExtensionWindowPtr usable(int windowId) const;
  // Usable windows by base position.
  std::vector<ExtensionWindowPtr> usableByBase() const;
  // The window whose process that is, else the end.
  std::map<int, ExtensionWindowPtr>::iterator findByProcess(const ChildProcess* process);

  bool isAutomaticReconnectSuppressed(const std::string& deviceId) const;
  void allowManualPreview(const std::string& deviceId);
  void suppressAutomaticReconnect(const ExtensionWindow& window);
};

}  // namespace live_extension
