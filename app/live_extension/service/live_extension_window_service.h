// The main window's live extension windows: ids and position ranges, the two
// confirmations, the window process with its one-time token, admission of its
// loopback connection, each window's range scene and sub render windows, the commands
// the windows send, closing, and the debounced state sync. A front over the parts it
// owns (window_*.h, preview_routing.h, stream_reveal.h), which share the window table.
// In a window process only the child side (`childBridge`) is used. One per process;
// UI thread only.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/rx.h"
#include "live_extension/link/live_extension_child_bridge.h"
#include "live_extension/service/child_process.h"
#include "live_extension/service/preview_routing.h"
#include "live_extension/service/stream_reveal.h"
#include "live_extension/service/window_admission.h"
#include "live_extension/service/window_closing.h"
#include "live_extension/service/window_commands.h"
#include "live_extension/service/window_launch.h"
#include "live_extension/service/window_scenes.h"
#include "live_extension/service/window_state_sync.h"
#include "live_extension/service/window_table.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/serial_chain.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "pages/app_video_preview/standins/page_share_services.h"
#include "services/system/windows_memory_status.h"
#include "shell/startup/services/live_extension_window_service.h"

namespace live_extension {

// What the service uses of the rest of the app (the app's wiring fills it; tests
// hand in fakes).
struct LiveExtensionServiceNeeds {
  ChildLauncher* launcher = nullptr;
  pages::PageSceneLeaseService* leases = nullptr;
  std::function<QCoro::Task<bool>()> ensureRenderPipeServer;
  std::string pipeName;
  // The main window's own sub render window (the extension windows' go through
  // `launcher`).
  std::function<QCoro::Task<core::Result<QProcess*>>(std::string payload, QString label,
                                                     std::chrono::milliseconds timeout)>
      launchSubRenderProcess;
  std::function<QCoro::Task<core::Result<bool>>(int64_t count)> expandLiveSources;
  std::function<std::optional<services::WindowsMemoryStatus>()> memoryStatus;
  // Shows the question; the button's value, none when dismissed.
  std::function<QCoro::Task<std::optional<int>>(pages::LiveQuestion)> ask;
  std::function<void(const QString&)> snack;
  // The "--live-extension-appearance=" text; none leaves the argument out.
  std::function<std::optional<std::string>()> appearanceArgument;
};

class LiveExtensionWindowService final : public QObject,
                                         public pages::LiveExtensionWindowService,
                                         public shell::ILiveExtensionWindowService {
 public:
  static constexpr size_t kMaxHelloBytes = WindowAdmission::kMaxHelloBytes;
  static constexpr std::chrono::milliseconds kHelloWait = WindowAdmission::kHelloWait;
  static constexpr std::chrono::milliseconds kStartLimit = WindowLaunch::kStartLimit;
  static constexpr std::chrono::milliseconds kReadyLimit = WindowLaunch::kReadyLimit;
  static constexpr std::chrono::milliseconds kExitGrace = WindowClosing::kExitGrace;
  static constexpr std::chrono::milliseconds kStateSyncDelay = WindowStateSync::kStateSyncDelay;
  static constexpr std::chrono::milliseconds kDeclineMemory = WindowLaunch::kDeclineMemory;
  static constexpr int64_t kEnoughFreeMemory = WindowLaunch::kEnoughFreeMemory;
  static constexpr int kMaxCellsPerRequest = PreviewRouting::kMaxCellsPerRequest;
  static constexpr std::chrono::milliseconds kPreviewStartLimit = PreviewRouting::kPreviewStartLimit;
  static constexpr std::chrono::milliseconds kPreviewFailureNoticeDelay = PreviewRouting::kPreviewFailureNoticeDelay;

  // Cells a request needs: the set bits of an NVR mask (none when it is 0), else the
  // camera's count, at least 1.
  static int requiredCells(const pages::LiveExtensionPreviewRequest& request) {
    return PreviewRouting::requiredCells(request);
  }

  explicit LiveExtensionWindowService(LiveExtensionServiceNeeds needs);
  ~LiveExtensionWindowService() override;

  // ---- the live page's interface ----
  pages::LiveExtensionContexts& contexts() override { return contexts_; }
  void configureMain(pages::LiveExtensionMainHandlers handlers) override;
  bool canCreateExtensionWindow() const override;
  bool extensionWindowOperationInProgress() const override { return operationInProgress_.value(); }
  QCoro::Task<bool> createExtensionWindow() override;
  void focusExtensionWindow(int windowId) override;
  std::vector<pages::LiveExtensionWindowSummary> windowSummaries() const override { return summaries_.value(); }
  core::Subscribers<>& windowChanges() override { return windowChanges_; }
  bool hasOpenExtensionWindows() const override;
  QCoro::Task<bool> routePreview(pages::LiveExtensionPreviewRequest request) override;
  void allowExtensionWindowForManualPreview(const std::string& deviceId) override;
  // Selects the device's cells (one channel's with a channel) in every window.
  QCoro::Task<bool> revealStream(std::string deviceId, std::optional<int> channel) override;
  QCoro::Task<bool> revealSharedPage(int basePosition, int capacity, int layoutType, int page, int windowId) override;
  void scheduleStateSync() override;
  bool isAutomaticReconnectSuppressed(const std::string& deviceId) const override;
  QCoro::Task<bool> requestCloseExtensionWindow(int windowId) override;
  void closeAllForApplicationExit() override;
  std::string renderPipeName() const override { return needs_.pipeName; }
  QCoro::Task<bool> ensureRenderPipeServer() override;
  QCoro::Task<core::Result<QProcess*>> launchSubRenderProcess(std::string payload, QString label,
                                                              std::chrono::milliseconds timeout) override;

  // ---- the shell's interface ----
  void setChildLaunchArgs(const shell::LiveExtensionLaunchArgs& args) override;
  QCoro::Task<void> closeAllExtensionWindows() override;

  // ---- observed by the toolbar ----
  core::RxList<pages::LiveExtensionWindowSummary>& summaries() { return summaries_; }
  core::Rx<bool>& operationInProgress() { return operationInProgress_; }

  std::optional<LiveExtensionWindowSceneSource> getWindowSceneSource(int windowId) const;
  using ClosingHandler = WindowClosing::ClosingHandler;
  void addWindowClosingHandler(ClosingHandler handler) { closing_.addWindowClosingHandler(std::move(handler)); }
  // ---- reveal ----
  // Selects the device's cells (with matchChannel only the channel's) in every open
  // window and brings forward the window of the best cell, turned to the cell's page:
  // the lowest position among cells on their window's page, else the lowest of all.
  // With activeTextureOnly a cell counts only while it shows a live texture. False
  // when no cell counts, the page did not turn, or a newer request overtook this one.
  QCoro::Task<bool> revealSelectedStream(std::string deviceId, std::optional<int> channel, bool matchChannel,
                                         bool activeTextureOnly = false) override;
  // Starts a new focus request and voids every older one in the windows; the main
  // window's own focus requests call it too. Answers the new request's number.
  int64_t cancelPendingStreamFocusRequests() override;
  // Cells per page of a layout type; 64 for an unknown one.
  static int layoutPageSize(int layoutType) { return StreamReveal::layoutPageSize(layoutType); }

  // Asked by routing when no window has room; remembers a decline for 5 s.
  QCoro::Task<bool> confirmCreateExtensionWindow() { return launch_.confirmCreateExtensionWindow(); }

  // The window process's side.
  LiveExtensionChildBridge& childBridge() { return childBridge_; }
  // The loopback port windows connect to; 0 before the first launch.
  int serverPort() const { return admission_.serverPort(); }

 private:
  bool isChild() const { return childBridge_.launchArgs().has_value(); }
  void rebuildContexts();
  void refreshWindowSummaries();

  LiveExtensionServiceNeeds needs_;
  pages::LiveExtensionMainHandlers mainHandlers_;
  pages::LiveExtensionContexts contexts_;
  LiveExtensionChildBridge childBridge_;
  WindowTable windows_;
  pages::SerialChain routingTail_{"live extension routing"};
  core::RxList<pages::LiveExtensionWindowSummary> summaries_;
  core::Rx<bool> operationInProgress_{false};
  core::Subscribers<> windowChanges_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The parts, each built from what it needs; later ones call earlier ones.
  WindowStateSync stateSync_;
  WindowScenes scenes_;
  WindowClosing closing_;
  WindowCommands commands_;
  WindowAdmission admission_;
  WindowLaunch launch_;
  PreviewRouting routing_;
  StreamReveal reveal_;
};

}  // namespace live_extension
