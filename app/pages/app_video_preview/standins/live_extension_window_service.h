// The live extension window service as the live page reaches it: the window contexts
// (real), launch, routing, reveal, state sync, closing, and the process's render pipe
// and sub render window start, which the main window's own sub render window shares
// with the extension windows. Until the extension windows exist the page runs on
// `NoLiveExtensionWindows`, which opens no window: routing and creation answer false,
// syncs do nothing, no reconnect is suppressed and no window is listed; it serves the
// render pipe and the sub render windows over the parts it is given.
#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/subscription.h"
#include "pages/app_video_preview/live_extension_contexts.h"
#include "pages/app_video_preview/live_extension_records.h"

class QProcess;

namespace pages {

class RenderPipeServer;
class SubRenderProcessLauncher;

struct LiveExtensionWindowSummary {
  int windowId = 0;
  int basePosition = 0;
};

// What the main window's live page hands the service (`configureMain`).
struct LiveExtensionMainHandlers {
  // Stops everything a closing window shows and empties its context (the context
  // outlives the call). Unset: the window's cells are only emptied.
  std::function<QCoro::Task<void>(LiveExtensionWindowContext& context)> stopWindowStreams;
  // Starts a routed preview in the window the service chose (its cells are reserved
  // there); the result says whether it plays and how many cells are left free.
  std::function<QCoro::Task<LiveExtensionPreviewResult>(LiveExtensionWindowContext& context,
                                                        LiveExtensionPreviewRequest request)>
      startPreview;
  int primaryCellCount = 64;
  // The page's part of a window's snapshot (its cells and flags); its keys go after
  // the service's own and replace any of the same name. May attach a texture to a
  // cell of the context. Unset: the snapshot holds the service's keys only.
  std::function<nlohmann::json(LiveExtensionWindowContext& context)> buildSnapshot;
  // Runs one action a window sent; the reply is an object with "success". Unset: every
  // action is refused.
  std::function<QCoro::Task<nlohmann::json>(LiveExtensionWindowContext& context, std::string action,
                                            nlohmann::json data)>
      executeAction;
};

class LiveExtensionWindowService {
 public:
  static constexpr const char* kTypeName = "LiveExtensionWindowService";
  virtual ~LiveExtensionWindowService() = default;

  virtual LiveExtensionContexts& contexts() = 0;
  // ---- launch ----
  virtual void configureMain(LiveExtensionMainHandlers handlers) = 0;
  virtual bool canCreateExtensionWindow() const = 0;
  // True from the start of a creation until it ends.
  virtual bool extensionWindowOperationInProgress() const = 0;
  virtual QCoro::Task<bool> createExtensionWindow() = 0;
  virtual void focusExtensionWindow(int windowId) = 0;
  virtual std::vector<LiveExtensionWindowSummary> windowSummaries() const = 0;
  // Told whenever the summaries or the creation's progress changed.
  virtual core::Subscribers<>& windowChanges() {
    static core::Subscribers<> none;
    return none;
  }
  virtual bool hasOpenExtensionWindows() const = 0;
  // ---- routing and reveal ----
  virtual QCoro::Task<bool> routePreview(LiveExtensionPreviewRequest request) = 0;
  virtual void allowExtensionWindowForManualPreview(const std::string& deviceId) = 0;
  virtual QCoro::Task<bool> revealStream(std::string deviceId, std::optional<int> channel) = 0;
  // The reveal with its flags: with matchChannel only the channel's cells count, with
  // activeTextureOnly only cells showing a live texture.
  virtual QCoro::Task<bool> revealSelectedStream(std::string deviceId, std::optional<int> channel, bool matchChannel,
                                                 bool activeTextureOnly) {
    (void)activeTextureOnly;
    return revealStream(std::move(deviceId), matchChannel ? channel : std::nullopt);
  }
  // Voids the windows' pending focus requests (the main window focuses a cell itself);
  // the new request's number.
  virtual int64_t cancelPendingStreamFocusRequests() { return 0; }
  // Shows that page in the extension window; false when the window is not open.
  virtual QCoro::Task<bool> revealSharedPage(int basePosition, int capacity, int layoutType, int page,
                                             int windowId) = 0;
  // ---- sync and closing ----
  virtual void scheduleStateSync() = 0;
  virtual bool isAutomaticReconnectSuppressed(const std::string& deviceId) const = 0;
  virtual QCoro::Task<bool> requestCloseExtensionWindow(int windowId) = 0;
  virtual void closeAllForApplicationExit() = 0;
  // ---- the render pipe and sub render windows ----
  // "preview.renderpipe." and this process's id.
  virtual std::string renderPipeName() const = 0;
  // Starts the pipe server once per process (a start under way is shared; a false one
  // is tried again by the next call).
  virtual QCoro::Task<bool> ensureRenderPipeServer() = 0;
  // A sub render window with that payload (sub_render_process.h), started within
  // `timeout`; the process, or the failure.
  virtual QCoro::Task<core::Result<QProcess*>> launchSubRenderProcess(std::string payload, QString label,
                                                                      std::chrono::milliseconds timeout) = 0;
};

class NoLiveExtensionWindows : public LiveExtensionWindowService {
 public:
  // Without a pipe server or launcher no sub render window starts.
  explicit NoLiveExtensionWindows(RenderPipeServer* renderPipe = nullptr, SubRenderProcessLauncher* launcher = nullptr)
      : renderPipe_(renderPipe), launcher_(launcher) {}
  LiveExtensionContexts& contexts() override { return contexts_; }
  void configureMain(LiveExtensionMainHandlers) override {}
  bool canCreateExtensionWindow() const override { return false; }
  bool extensionWindowOperationInProgress() const override { return false; }
  QCoro::Task<bool> createExtensionWindow() override { co_return false; }
  void focusExtensionWindow(int) override {}
  std::vector<LiveExtensionWindowSummary> windowSummaries() const override { return {}; }
  bool hasOpenExtensionWindows() const override { return false; }
  QCoro::Task<bool> routePreview(LiveExtensionPreviewRequest) override { co_return false; }
  void allowExtensionWindowForManualPreview(const std::string&) override {}
  QCoro::Task<bool> revealStream(std::string, std::optional<int>) override { co_return false; }
  QCoro::Task<bool> revealSharedPage(int, int, int, int, int) override { co_return false; }
  void scheduleStateSync() override {}
  bool isAutomaticReconnectSuppressed(const std::string&) const override { return false; }
  QCoro::Task<bool> requestCloseExtensionWindow(int) override { co_return false; }
  void closeAllForApplicationExit() override {}
  std::string renderPipeName() const override;
  QCoro::Task<bool> ensureRenderPipeServer() override;
  QCoro::Task<core::Result<QProcess*>> launchSubRenderProcess(std::string payload, QString label,
                                                              std::chrono::milliseconds timeout) override;

 private:
  LiveExtensionContexts contexts_;
  RenderPipeServer* renderPipe_;
  SubRenderProcessLauncher* launcher_;
};

}  // namespace pages
