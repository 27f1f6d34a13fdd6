// Creating an extension window: the user's request on the routing chain, the creation
// and memory questions, the id and range, the grown native sources, the window process
// with its one-time token and the wait for its hello; a process that exits ends its
// window. A part of the window service; UI thread only.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/rx.h"
#include "live_extension/service/window_admission.h"
#include "live_extension/service/window_closing.h"
#include "live_extension/service/window_table.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/serial_chain.h"
#include "services/system/windows_memory_status.h"

namespace live_extension {

struct WindowLaunchNeeds {
  WindowTable& windows;
  const pages::LiveExtensionContexts& contexts;
  WindowAdmission& admission;
  WindowClosing& closing;
  pages::SerialChain& routingTail;
  core::Rx<bool>& operationInProgress;
  ChildLauncher* launcher = nullptr;
  std::function<QCoro::Task<core::Result<bool>>(int64_t count)> expandLiveSources;
  std::function<std::optional<services::WindowsMemoryStatus>()> memoryStatus;
  std::function<QCoro::Task<std::optional<int>>(pages::LiveQuestion)> ask;
  std::function<void(const QString&)> snack;
  std::function<std::optional<std::string>()> appearanceArgument;
  std::function<void()> rebuildContexts;
  std::function<void()> refreshWindowSummaries;
  QObject* timerOwner = nullptr;
  std::shared_ptr<bool> alive;
};

class WindowLaunch {
 public:
  static constexpr std::chrono::milliseconds kStartLimit{5000};
  static constexpr std::chrono::milliseconds kReadyLimit{20000};
  static constexpr std::chrono::milliseconds kDeclineMemory{5000};
  static constexpr int64_t kEnoughFreeMemory = 1073741824;

  explicit WindowLaunch(WindowLaunchNeeds needs) : needs_(std::move(needs)) {}

  // The user's request: on the routing chain, true when a window came up.
  QCoro::Task<bool> createExtensionWindow();
  // Asked by routing when no window has room; remembers a decline for 5 s.
  QCoro::Task<bool> confirmCreateExtensionWindow();
  // Asked under 1 GiB of free memory; true when enough or the user goes on.
  QCoro::Task<bool> confirmExtensionWindowMemory();
  // A new window up to its hello; null on failure (logged, the id and range free).
  QCoro::Task<ExtensionWindowPtr> launchExtensionWindow();
  void rememberCreationDeclined() { lastCreationDeclinedAt_ = core::Clock::instance().monotonic(); }
  void forgetCreationDeclined() { lastCreationDeclinedAt_.reset(); }

 private:
  QCoro::Task<bool> createStep();
  QCoro::Task<ExtensionWindowPtr> allocateWindow(int windowId);
  void onWindowProcessExit(const std::string& token, const ChildProcess* process, int exitCode);
  void showSnack(const char* key) const;

  WindowLaunchNeeds needs_;
  std::optional<std::chrono::milliseconds> lastCreationDeclinedAt_;  // on the monotonic clock
  std::optional<std::string> lastAllocationFailureMessage_;
};

}  // namespace live_extension
