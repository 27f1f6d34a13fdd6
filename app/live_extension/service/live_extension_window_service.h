// The main window's live extension windows: ids and position ranges, the two
// confirmations, the window process with its one-time token, admission of its
// loopback connection, each window's range scene and sub render windows, the commands
// the windows send, closing, and the debounced state sync. In a window process only
// the child side (`childBridge`) is used. One per process; UI thread only.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/result.h"
#include "core/rx.h"
#include "live_extension/link/live_extension_child_bridge.h"
#include "live_extension/link/live_extension_connection.h"
#include "live_extension/service/child_process.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/serial_chain.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "pages/app_video_preview/standins/page_share_services.h"
#include "platform/shared_reply.h"
#include "services/system/windows_memory_status.h"
#include "shell/startup/services/live_extension_window_service.h"

namespace live_extension {

struct LiveExtensionWindowSceneSource {
  int windowId = 0;
  int basePosition = 0;
  int capacity = 64;
  int layoutType = 11;
  int page = 0;
};

// What the service uses of the rest of the app (the app's wiring fills it; tests
// hand in fakes).
struct LiveExtensionServiceNeeds {
  ChildLauncher* launcher = nullptr;
  pages::PageSceneLeaseService* leases = nullptr;
  std::function<QCoro::Task<bool>()> ensureRenderPipeServer;
  std::string pipeName;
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
  static constexpr size_t kMaxHelloBytes = 512;
  static constexpr std::chrono::milliseconds kHelloWait{5000};
  static constexpr std::chrono::milliseconds kStartLimit{5000};
  static constexpr std::chrono::milliseconds kReadyLimit{20000};
  static constexpr std::chrono::milliseconds kExitGrace{6000};
  static constexpr std::chrono::milliseconds kStateSyncDelay{80};
  static constexpr std::chrono::milliseconds kDeclineMemory{5000};
  static constexpr int64_t kEnoughFreeMemory = 1073741824;
  static constexpr int kMaxCellsPerRequest = 64;  // one window's cells
  static constexpr std::chrono::milliseconds kPreviewStartLimit{90000};
  static constexpr std::chrono::milliseconds kPreviewFailureNoticeDelay{5000};

  // Cells a request needs: the set bits of an NVR mask (none when it is 0), else the
  // camera's count, at least 1.
  static int requiredCells(const pages::LiveExtensionPreviewRequest& request);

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

  // ---- the shell's interface ----
  void setChildLaunchArgs(const shell::LiveExtensionLaunchArgs& args) override;
  QCoro::Task<void> closeAllExtensionWindows() override;

  // ---- observed by the toolbar ----
  core::RxList<pages::LiveExtensionWindowSummary>& summaries() { return summaries_; }
  core::Rx<bool>& operationInProgress() { return operationInProgress_; }

  std::optional<LiveExtensionWindowSceneSource> getWindowSceneSource(int windowId) const;
  using ClosingHandler = std::function<QCoro::Task<void>(LiveExtensionWindowSceneSource)>;
  void addWindowClosingHandler(ClosingHandler handler) { closingHandlers_.push_back(std::move(handler)); }
  // ---- reveal ----
  // Selects the device's cells (with matchChannel only the channel's) in every open
  // window and brings forward the window of the best cell, turned to the cell's page:
  // the lowest position among cells on their window's page, else the lowest of all.
  // With activeTextureOnly a cell counts only while it shows a live texture. False
  // when no cell counts, the page did not turn, or a newer request overtook this one.
  QCoro::Task<bool> revealSelectedStream(std::string deviceId, std::optional<int> channel, bool matchChannel,
                                         bool activeTextureOnly = false);
  // Starts a new focus request and voids every older one in the windows; the main
  // window's own focus requests call it too. Answers the new request's number.
  int64_t cancelPendingStreamFocusRequests();
  // Cells per page of a layout type; 64 for an unknown one.
  static int layoutPageSize(int layoutType);

  // Asked by routing when no window has room; remembers a decline for 5 s.
  QCoro::Task<bool> confirmCreateExtensionWindow();

  // The window process's side.
  LiveExtensionChildBridge& childBridge() { return childBridge_; }
  // The loopback port windows connect to; 0 before the first launch.
  int serverPort() const { return server_ ? server_->serverPort() : 0; }

 private:
  struct Window;
  struct PendingLaunch;
  using WindowPtr = std::shared_ptr<Window>;

  bool isChild() const { return childBridge_.launchArgs().has_value(); }
  std::set<int> windowIdsInUse() const;
  std::vector<const pages::LiveExtensionWindowContext*> allContexts() const;
  void rebuildContexts();
  void refreshWindowSummaries();
  void showSnack(const char* key) const;

  QCoro::Task<bool> createStep();
  QCoro::Task<bool> confirmExtensionWindowMemory();
  QCoro::Task<WindowPtr> allocateWindow(int windowId);
  QCoro::Task<WindowPtr> launchExtensionWindow();
  [[nodiscard]] bool ensureServer();
  QCoro::Task<void> acceptSocket(QTcpSocket* socket);
  void onWindowProcessExit(const std::string& token, const ChildProcess* process, int exitCode);
  void onConnectionClosed(const WindowPtr& window);

  QCoro::Task<bool> routePreviewLocked(pages::LiveExtensionPreviewRequest request);
  QCoro::Task<pages::LiveExtensionPreviewResult> startPreviewWithinLimit(WindowPtr window,
                                                                       pages::LiveExtensionPreviewRequest request);
  void schedulePreviewFailureNotice();
  void closeUnusedConnection(const WindowPtr& window);
  // Closes the window's context, gives its process the exit grace (then kills it) and
  // drops its connection.
  QCoro::Task<void> endWindow(WindowPtr window);

  QCoro::Task<Json> handleMainCommand(WindowPtr window, std::string command, Json arguments);
  QCoro::Task<int64_t> replaceRangeScene(WindowPtr window, int layoutType, int page);
  QCoro::Task<int64_t> replaceRangeSceneNow(WindowPtr window, int layoutType, int page);
  QCoro::Task<bool> openContextSubWindow(WindowPtr window);
  Json buildSnapshot(const Window& window) const;
  std::vector<WindowPtr> usableWindowsByBase() const;
  // "focus" while `focusRequest` is the newest, else "syncScene"; true for "focus".
  bool sendSceneToWindow(const Window& window, int64_t focusRequest, int64_t texture);
  void suppressAutomaticReconnectForClosedWindow(const Window& window);
  QCoro::Task<void> closeContext(WindowPtr window);
  void sendStateToAll();

  LiveExtensionServiceNeeds needs_;
  pages::LiveExtensionMainHandlers mainHandlers_;
  pages::LiveExtensionContexts contexts_;
  LiveExtensionChildBridge childBridge_;
  std::unique_ptr<QTcpServer> server_;
  std::map<std::string, std::shared_ptr<PendingLaunch>> pendingWindows_;  // by token
  std::map<int, WindowPtr> connections_;                                  // by window id
  std::set<std::string> manuallyClosedDeviceIds_;
  std::vector<ClosingHandler> closingHandlers_;
  pages::SerialChain routingTail_{"live extension routing"};
  pages::SerialChain sceneReplaceTail_{"live extension scenes"};
  core::TimerHandle stateSyncTimer_;
  int64_t streamFocusRequestSequence_ = 0;  // the newest focus request; only grows
  int pendingPreviewFailureCount_ = 0;
  core::TimerHandle previewFailureNoticeTimer_;
  uint64_t nextAdmission_ = 1;  // windows are chosen in the order they connected
  std::optional<std::chrono::milliseconds> lastCreationDeclinedAt_;  // on the monotonic clock
  std::optional<std::string> lastAllocationFailureMessage_;
  int primaryCellCount_ = 64;
  core::RxList<pages::LiveExtensionWindowSummary> summaries_;
  core::Rx<bool> operationInProgress_{false};
  core::Subscribers<> windowChanges_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace live_extension
