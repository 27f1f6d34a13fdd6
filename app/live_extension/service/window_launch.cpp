#include "live_extension/service/window_launch.h"

#include "core/coro.h"
#include "live_extension/service/window_ranges.h"
#include "logging/kq_log.h"
#include "platform/child_widget_map.h"
#include "shell/startup/live_extension_launch_args.h"
#include "translations/tr.h"

namespace live_extension {

void WindowLaunch::showSnack(const char* key) const {
  if (needs_.snack) needs_.snack(shell::trKey(key));
}

QCoro::Task<bool> WindowLaunch::createExtensionWindow() {
  needs_.operationInProgress.set(true);
  auto created = std::make_shared<bool>(false);
  const auto alive = needs_.alive;
  auto step = needs_.routingTail.run([this, created, alive]() -> QCoro::Task<void> {
    bool result = false;
    try {
      auto creating = createStep();
      result = co_await creating;
    } catch (const std::exception& error) {
      KQLog::error(std::string("手动创建直播扩展窗口失败: ") + error.what());
    }
    *created = result;
    if (*alive) needs_.operationInProgress.set(false);
  });
  co_await step;
  co_return *created;
}

QCoro::Task<bool> WindowLaunch::createStep() {
  const auto alive = needs_.alive;
  if (!takeAvailableWindowId(needs_.windows.windowIdsInUse(), needs_.windows.primaryCellCount) ||
      !nextAvailableBasePosition(needs_.windows.allContexts(), needs_.windows.primaryCellCount)) {
    showSnack("已达到直播扩展窗口数量上限");
    co_return false;
  }
  auto confirming = confirmExtensionWindowMemory();
  const bool confirmed = co_await confirming;
  if (!*alive || !confirmed) co_return false;
  auto launching = launchExtensionWindow();
  const ExtensionWindowPtr window = co_await launching;
  if (!*alive || !window) co_return false;
  lastCreationDeclinedAt_.reset();
  co_return true;
}

QCoro::Task<bool> WindowLaunch::confirmCreateExtensionWindow() {
  const auto now = core::Clock::instance().monotonic();
  if (lastCreationDeclinedAt_ && now - *lastCreationDeclinedAt_ < kDeclineMemory) co_return false;
  if (!needs_.ask) {
    KQLog::warn("直播格子不足但当前没有可显示确认框的主窗口上下文");
    co_return false;
  }
  pages::LiveQuestion question;
  question.title = shell::trKey("提示");
  question.message = shell::trKey("当前画面格子不足，是否创建新的64画面直播扩展窗口？");
  question.buttons = {{"cancel", shell::trKey("取消"), 0}, {"create", shell::trKey("创建"), 1, true}};
  const auto alive = needs_.alive;
  auto asking = needs_.ask(std::move(question));
  const std::optional<int> answer = co_await asking;
  if (!*alive) co_return false;
  const bool create = answer == 1;
  if (create) {
    lastCreationDeclinedAt_.reset();
  } else {
    lastCreationDeclinedAt_ = core::Clock::instance().monotonic();
  }
  co_return create;
}

QCoro::Task<bool> WindowLaunch::confirmExtensionWindowMemory() {
  const auto status = needs_.memoryStatus ? needs_.memoryStatus() : services::WindowsMemoryStatus::current();
  if (!status) {
    KQLog::warn("创建直播扩展窗口前无法读取可用物理内存，跳过内存确认");
    co_return true;
  }
  const int64_t freeMb = status->availablePhysicalBytes / 1048576;
  KQLog::info("创建直播扩展窗口前可用物理内存 " + std::to_string(freeMb) + " MB / " +
              std::to_string(status->totalPhysicalBytes / 1048576) + " MB, load " +
              std::to_string(status->memoryLoadPercent) + "%");
  if (status->availablePhysicalBytes >= kEnoughFreeMemory) co_return true;
  if (!needs_.ask) {
    KQLog::warn("可用物理内存不足 1GB 且当前没有可显示确认框的主窗口上下文");
    co_return false;
  }
  pages::LiveQuestion question;
  question.title = shell::trKey("内存不足警告");
  question.message =
      shell::trParams("当前系统可用内存仅有 @freeMemoryMB MB，低于推荐的 @requiredMemoryMB MB (@requiredMemoryGB GB)",
                      {{"freeMemoryMB", QString::number(freeMb)},
                       {"requiredMemoryMB", QStringLiteral("1024")},
                       {"requiredMemoryGB", QStringLiteral("1")}}) +
      QStringLiteral("\n") + shell::trKey("内存不足可能导致应用程序运行异常，请关闭其他应用程序释放内存后再继续使用");
  question.buttons = {{"cancel", shell::trKey("取消"), 0}, {"continue", shell::trKey("继续创建"), 1, true}};
  auto asking = needs_.ask(std::move(question));
  const std::optional<int> answer = co_await asking;
  KQLog::info("内存不足确认结果 " + std::string(answer == 1 ? "继续创建" : "取消"));
  co_return answer == 1;
}

QCoro::Task<ExtensionWindowPtr> WindowLaunch::allocateWindow(int windowId) {
  lastAllocationFailureMessage_.reset();
  const auto base = nextAvailableBasePosition(needs_.windows.allContexts(), needs_.windows.primaryCellCount);
  if (!base) co_return ExtensionWindowPtr{};
  auto window = std::make_shared<ExtensionWindow>();
  window->context = std::make_shared<pages::LiveExtensionWindowContext>(windowId, *base);
  if (!needs_.contexts.isSafeExtensionContext(*window->context)) {
    lastAllocationFailureMessage_ = "直播扩展窗口安全范围验证失败";
    co_return ExtensionWindowPtr{};
  }
  const auto alive = needs_.alive;
  core::Result<bool> grown = core::Result<bool>::success(true);
  if (needs_.expandLiveSources) {
    auto growing = needs_.expandLiveSources(*base + kWindowCapacity);
    grown = co_await growing;
  }
  if (!*alive) co_return ExtensionWindowPtr{};
  if (!grown.valueOr(false)) {
    lastAllocationFailureMessage_ = "直播画面资源动态扩展失败";
    KQLog::error("直播画面资源动态扩展失败 target=" + std::to_string(*base + kWindowCapacity) + " " + grown.errorMessage);
    co_return ExtensionWindowPtr{};
  }
  KQLog::info("直播画面资源已扩展 target=" + std::to_string(*base + kWindowCapacity) + " window=" +
              std::to_string(windowId) + " range=" + std::to_string(*base) + "-" +
              std::to_string(*base + kWindowCapacity - 1));
  co_return window;
}

QCoro::Task<ExtensionWindowPtr> WindowLaunch::launchExtensionWindow() {
  const auto alive = needs_.alive;
  if (!needs_.admission.ensureServer()) co_return ExtensionWindowPtr{};
  const auto windowId = takeAvailableWindowId(needs_.windows.windowIdsInUse(), needs_.windows.primaryCellCount);
  if (!windowId) {
    showSnack("已达到直播扩展窗口数量上限");
    co_return ExtensionWindowPtr{};
  }
  auto allocating = allocateWindow(*windowId);
  const ExtensionWindowPtr window = co_await allocating;
  if (!*alive) co_return ExtensionWindowPtr{};
  if (!window) {
    if (needs_.snack)
      needs_.snack(lastAllocationFailureMessage_ ? shell::trKey(*lastAllocationFailureMessage_)
                                                 : shell::trKey("已达到直播扩展窗口数量上限"));
    co_return ExtensionWindowPtr{};
  }
  if (!needs_.contexts.isSafeExtensionContext(*window->context) || needs_.windows.windowIdsInUse().count(*windowId)) {
    KQLog::error("直播扩展窗口安全范围验证失败 window=" + std::to_string(*windowId) + " base=" +
                 std::to_string(window->context->basePosition()) + " max=" + std::to_string(kConfiguredMaxCells));
    showSnack("直播扩展窗口安全范围验证失败");
    co_return ExtensionWindowPtr{};
  }
  const std::string token = createToken();
  if (token.empty()) {
    KQLog::error("启动直播扩展窗口失败: no secure random token");
    co_return ExtensionWindowPtr{};
  }
  auto pending = std::make_shared<PendingLaunch>();
  pending->windowId = *windowId;
  pending->window = window;
  needs_.windows.pending[token] = pending;
  needs_.rebuildContexts();
  // The port may have closed with the last window while this one was allocated.
  if (!needs_.admission.ensureServer()) {
    needs_.windows.pending.erase(token);
    needs_.refreshWindowSummaries();
    co_return ExtensionWindowPtr{};
  }

  // The token goes through the environment, which only the child's owner can read.
  ChildStart start;
  start.arguments = {QString::fromLatin1(shell::LiveExtensionLaunchArgs::kFlag),
                     QString::fromLatin1(shell::LiveExtensionLaunchArgs::kPortPrefix) +
                         QString::number(needs_.admission.serverPort()),
                     QString::fromLatin1(shell::LiveExtensionLaunchArgs::kIdPrefix) + QString::number(*windowId)};
  if (const auto appearance = needs_.appearanceArgument ? needs_.appearanceArgument() : std::nullopt)
    start.arguments << QString::fromLatin1(shell::LiveExtensionLaunchArgs::kAppearancePrefix) + QString::fromStdString(*appearance);
  start.environment[QString::fromLatin1(shell::LiveExtensionLaunchArgs::kTokenEnvironment)] = QString::fromStdString(token);
  start.label = QStringLiteral("直播扩展窗口 window=%1 ").arg(*windowId);
  start.widgetMapName = platform::liveExtensionWidgetMapName(*windowId);
  start.startLimit = kStartLimit;

  auto forget = [this, token] {
    needs_.windows.pending.erase(token);
    needs_.refreshWindowSummaries();
  };
  auto starting = needs_.launcher->start(std::move(start));
  const core::Result<std::shared_ptr<ChildProcess>> started = co_await starting;
  if (!*alive) co_return ExtensionWindowPtr{};
  if (!started.ok() || !*started.value) {
    KQLog::error("启动直播扩展窗口失败: " + started.errorMessage);
    forget();
    co_return ExtensionWindowPtr{};
  }
  const std::shared_ptr<ChildProcess> process = *started.value;
  window->process = process;
  KQLog::info("直播扩展窗口进程已启动 window=" + std::to_string(*windowId) + " pid=" + std::to_string(process->processId()));
  process->onExit = [this, alive, token, raw = process.get()](int exitCode) {
    if (*alive) onWindowProcessExit(token, raw, exitCode);
  };
  if (!needs_.windows.pending.count(token)) {
    // Everything closed while the process started.
    process->terminate();
    co_return ExtensionWindowPtr{};
  }
  core::TimerHandle readyLimit = core::Clock::instance().singleShot(kReadyLimit, needs_.timerOwner, [ready = pending->ready] {
    ready->set(core::Result<ExtensionWindowPtr>::failure("timeout", "extension window not ready within 20 s"));
  });
  auto waiting = platform::SharedReply<core::Result<ExtensionWindowPtr>>::wait(pending->ready);
  const core::Result<ExtensionWindowPtr> ready = co_await waiting;
  readyLimit.cancel();
  if (!*alive) co_return ExtensionWindowPtr{};
  if (!ready.ok()) {
    KQLog::error("启动直播扩展窗口失败: " + ready.errorMessage);
    if (needs_.windows.pending.count(token) && needs_.windows.pending[token] == pending) forget();
    process->kill();
    co_return ExtensionWindowPtr{};
  }
  co_return *ready.value;
}

void WindowLaunch::onWindowProcessExit(const std::string& token, const ChildProcess* process, int exitCode) {
  KQLog::info("直播扩展窗口进程已退出 pid=" + std::to_string(process->processId()) + " code=" + std::to_string(exitCode));
  auto& windows = needs_.windows;
  if (const auto it = windows.findByProcess(process); it != windows.connections.end()) {
    const ExtensionWindowPtr window = it->second;
    windows.connections.erase(it);
    core::launch(needs_.closing.closeContext(window), "live extension window close");
    if (window->connection) window->connection->dispose();
  }
  if (const auto it = windows.pending.find(token); it != windows.pending.end()) {
    const auto launch = it->second;
    windows.pending.erase(it);
    launch->ready->set(core::Result<ExtensionWindowPtr>::failure("exited", "extension process exited: " + std::to_string(exitCode)));
  }
  needs_.refreshWindowSummaries();
}

}  // namespace live_extension
