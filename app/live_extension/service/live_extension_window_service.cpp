#include "live_extension/service/live_extension_window_service.h"

#include <QTcpSocket>
#include <algorithm>
#include <bit>

#include "core/coro.h"
#include "core/json_util.h"
#include "layout_geometry/layout_geometry.h"
#include "live_extension/service/window_ranges.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/sub_render_process.h"
#include "shell/startup/live_extension_launch_args.h"
#include "translations/tr.h"

namespace live_extension {

using pages::LiveExtensionWindowContext;
using pages::PageSceneConsumerType;
using pages::PageSceneKey;
using pages::PageSceneLease;

// One window's state in the main process beside its cells' context: its range scene,
// its sub render windows, its process and its connection.
struct LiveExtensionWindowService::Window {
  std::shared_ptr<LiveExtensionWindowContext> context;
  std::optional<PageSceneLease> sceneLease;
  std::vector<std::pair<std::shared_ptr<ChildProcess>, PageSceneLease>> subWindows;
  int nextSubWindowSequence = 1;
  std::shared_ptr<ChildProcess> process;
  std::shared_ptr<LiveExtensionConnection> connection;
  uint64_t admission = 0;  // the order of connecting
};

// A launch whose window has not said hello yet.
struct LiveExtensionWindowService::PendingLaunch {
  int windowId = 0;
  WindowPtr window;
  std::shared_ptr<platform::SharedReply<core::Result<WindowPtr>>> ready =
      std::make_shared<platform::SharedReply<core::Result<WindowPtr>>>();
};

namespace {

constexpr std::chrono::milliseconds kProcessPoll{10};
constexpr int kProcessPolls = 50;

int pageCount(int layoutType) {
  const int cells = layout_geometry::CellsOfLayout(layoutType);
  return cells > 0 ? (kWindowCapacity + cells - 1) / cells : 0;
}

// Completes once `process` ended or `limit` passed: true when it ended.
QCoro::Task<bool> waitForExit(std::shared_ptr<ChildProcess> process, std::chrono::milliseconds limit) {
  const auto deadline = core::Clock::instance().monotonic() + limit;
  while (process->running() && core::Clock::instance().monotonic() < deadline) co_await core::sleepFor(kProcessPoll);
  co_return !process->running();
}

}  // namespace

LiveExtensionWindowService::LiveExtensionWindowService(LiveExtensionServiceNeeds needs) : needs_(std::move(needs)) {
  contexts_.scheduleStateSync = [this] { scheduleStateSync(); };
  summaries_.listen(this, [this](const std::vector<pages::LiveExtensionWindowSummary>&) { windowChanges_.notify(); });
  operationInProgress_.listen(this, [this](const bool&) { windowChanges_.notify(); });
}

LiveExtensionWindowService::~LiveExtensionWindowService() {
  *alive_ = false;
  stateSyncTimer_.cancel();
  previewFailureNoticeTimer_.cancel();
  for (auto& [id, window] : connections_)
    if (window->connection) window->connection->dispose();
}

// ---- tables ----

std::set<int> LiveExtensionWindowService::windowIdsInUse() const {
  std::set<int> ids;
  for (const auto& [id, window] : connections_) ids.insert(id);
  for (const auto& [token, pending] : pendingWindows_) ids.insert(pending->windowId);
  return ids;
}

std::vector<const LiveExtensionWindowContext*> LiveExtensionWindowService::allContexts() const {
  std::vector<const LiveExtensionWindowContext*> all;
  for (const auto& [id, window] : connections_) all.push_back(window->context.get());
  for (const auto& [token, pending] : pendingWindows_) all.push_back(pending->window->context.get());
  return all;
}

void LiveExtensionWindowService::rebuildContexts() {
  auto sync = std::move(contexts_.scheduleStateSync);
  contexts_ = pages::LiveExtensionContexts(primaryCellCount_);
  contexts_.scheduleStateSync = std::move(sync);
  for (const auto& [id, window] : connections_) contexts_.addConnected(window->context);
  for (const auto& [token, pending] : pendingWindows_) contexts_.addPending(pending->window->context);
}

void LiveExtensionWindowService::refreshWindowSummaries() {
  rebuildContexts();
  std::vector<pages::LiveExtensionWindowSummary> list;
  for (const auto& [id, window] : connections_)
    if (window->connection && window->connection->isOpen() && !window->context->closing)
      list.push_back({id, window->context->basePosition()});
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.basePosition < b.basePosition; });
  summaries_.assign(std::move(list));
}

void LiveExtensionWindowService::showSnack(const char* key) const {
  if (needs_.snack) needs_.snack(shell::trKey(key));
}

// ---- creation ----

void LiveExtensionWindowService::configureMain(pages::LiveExtensionMainHandlers handlers) {
  mainHandlers_ = std::move(handlers);
  primaryCellCount_ = 64;
}

bool LiveExtensionWindowService::canCreateExtensionWindow() const {
  if (isChild() || operationInProgress_.value()) return false;
  return takeAvailableWindowId(windowIdsInUse(), primaryCellCount_) &&
         nextAvailableBasePosition(allContexts(), primaryCellCount_);
}

QCoro::Task<bool> LiveExtensionWindowService::createExtensionWindow() {
  if (!canCreateExtensionWindow()) co_return false;
  operationInProgress_.set(true);
  auto created = std::make_shared<bool>(false);
  const auto alive = alive_;
  auto step = routingTail_.run([this, created, alive]() -> QCoro::Task<void> {
    bool result = false;
    try {
      auto creating = createStep();
      result = co_await creating;
    } catch (const std::exception& error) {
      KQLog::error(std::string("手动创建直播扩展窗口失败: ") + error.what());
    }
    *created = result;
    if (*alive) operationInProgress_.set(false);
  });
  co_await step;
  co_return *created;
}

QCoro::Task<bool> LiveExtensionWindowService::createStep() {
  const auto alive = alive_;
  if (!takeAvailableWindowId(windowIdsInUse(), primaryCellCount_) ||
      !nextAvailableBasePosition(allContexts(), primaryCellCount_)) {
    showSnack("已达到直播扩展窗口数量上限");
    co_return false;
  }
  auto confirming = confirmExtensionWindowMemory();
  const bool confirmed = co_await confirming;
  if (!*alive || !confirmed) co_return false;
  auto launching = launchExtensionWindow();
  const WindowPtr window = co_await launching;
  if (!*alive || !window) co_return false;
  lastCreationDeclinedAt_.reset();
  co_return true;
}

QCoro::Task<bool> LiveExtensionWindowService::confirmCreateExtensionWindow() {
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
  const auto alive = alive_;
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

QCoro::Task<bool> LiveExtensionWindowService::confirmExtensionWindowMemory() {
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

QCoro::Task<LiveExtensionWindowService::WindowPtr> LiveExtensionWindowService::allocateWindow(int windowId) {
  lastAllocationFailureMessage_.reset();
  const auto base = nextAvailableBasePosition(allContexts(), primaryCellCount_);
  if (!base) co_return WindowPtr{};
  auto window = std::make_shared<Window>();
  window->context = std::make_shared<LiveExtensionWindowContext>(windowId, *base);
  if (!contexts_.isSafeExtensionContext(*window->context)) {
    lastAllocationFailureMessage_ = "直播扩展窗口安全范围验证失败";
    co_return WindowPtr{};
  }
  const auto alive = alive_;
  core::Result<bool> grown = core::Result<bool>::success(true);
  if (needs_.expandLiveSources) {
    auto growing = needs_.expandLiveSources(*base + kWindowCapacity);
    grown = co_await growing;
  }
  if (!*alive) co_return WindowPtr{};
  if (!grown.valueOr(false)) {
    lastAllocationFailureMessage_ = "直播画面资源动态扩展失败";
    KQLog::error("直播画面资源动态扩展失败 target=" + std::to_string(*base + kWindowCapacity) + " " + grown.errorMessage);
    co_return WindowPtr{};
  }
  KQLog::info("直播画面资源已扩展 target=" + std::to_string(*base + kWindowCapacity) + " window=" +
              std::to_string(windowId) + " range=" + std::to_string(*base) + "-" +
              std::to_string(*base + kWindowCapacity - 1));
  co_return window;
}

bool LiveExtensionWindowService::ensureServer() {
  if (server_) return true;
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
    KQLog::error("直播扩展窗口服务监听失败: " + server->errorString().toStdString());
    return false;
  }
  QTcpServer* raw = server.get();
  connect(raw, &QTcpServer::newConnection, this, [this, raw] {
    while (QTcpSocket* socket = raw->nextPendingConnection()) {
      socket->setParent(nullptr);
      core::launch(acceptSocket(socket), "live extension admission");
    }
  });
  server_ = std::move(server);
  return true;
}

QCoro::Task<LiveExtensionWindowService::WindowPtr> LiveExtensionWindowService::launchExtensionWindow() {
  const auto alive = alive_;
  if (!ensureServer()) co_return WindowPtr{};
  const auto windowId = takeAvailableWindowId(windowIdsInUse(), primaryCellCount_);
  if (!windowId) {
    showSnack("已达到直播扩展窗口数量上限");
    co_return WindowPtr{};
  }
  auto allocating = allocateWindow(*windowId);
  const WindowPtr window = co_await allocating;
  if (!*alive) co_return WindowPtr{};
  if (!window) {
    if (needs_.snack)
      needs_.snack(lastAllocationFailureMessage_ ? shell::trKey(*lastAllocationFailureMessage_)
                                                 : shell::trKey("已达到直播扩展窗口数量上限"));
    co_return WindowPtr{};
  }
  if (!contexts_.isSafeExtensionContext(*window->context) || windowIdsInUse().count(*windowId)) {
    KQLog::error("直播扩展窗口安全范围验证失败 window=" + std::to_string(*windowId) + " base=" +
                 std::to_string(window->context->basePosition()) + " max=" + std::to_string(kConfiguredMaxCells));
    showSnack("直播扩展窗口安全范围验证失败");
    co_return WindowPtr{};
  }
  const std::string token = createToken();
  if (token.empty()) {
    KQLog::error("启动直播扩展窗口失败: no secure random token");
    co_return WindowPtr{};
  }
  auto pending = std::make_shared<PendingLaunch>();
  pending->windowId = *windowId;
  pending->window = window;
  pendingWindows_[token] = pending;
  rebuildContexts();

  // The token goes through the environment, which only the child's owner can read.
  ChildStart start;
  start.arguments = {QString::fromLatin1(shell::LiveExtensionLaunchArgs::kFlag),
                     QString::fromLatin1(shell::LiveExtensionLaunchArgs::kPortPrefix) + QString::number(serverPort()),
                     QString::fromLatin1(shell::LiveExtensionLaunchArgs::kIdPrefix) + QString::number(*windowId)};
  if (const auto appearance = needs_.appearanceArgument ? needs_.appearanceArgument() : std::nullopt)
    start.arguments << QString::fromLatin1(shell::LiveExtensionLaunchArgs::kAppearancePrefix) + QString::fromStdString(*appearance);
  start.environment[QString::fromLatin1(shell::LiveExtensionLaunchArgs::kTokenEnvironment)] = QString::fromStdString(token);
  start.label = QStringLiteral("直播扩展窗口 window=%1 ").arg(*windowId);
  start.startLimit = kStartLimit;

  auto forget = [this, token] {
    pendingWindows_.erase(token);
    refreshWindowSummaries();
  };
  auto starting = needs_.launcher->start(std::move(start));
  const core::Result<std::shared_ptr<ChildProcess>> started = co_await starting;
  if (!*alive) co_return WindowPtr{};
  if (!started.ok() || !*started.value) {
    KQLog::error("启动直播扩展窗口失败: " + started.errorMessage);
    forget();
    co_return WindowPtr{};
  }
  const std::shared_ptr<ChildProcess> process = *started.value;
  window->process = process;
  KQLog::info("直播扩展窗口进程已启动 window=" + std::to_string(*windowId) + " pid=" + std::to_string(process->processId()));
  process->onExit = [this, alive, token, raw = process.get()](int exitCode) {
    if (*alive) onWindowProcessExit(token, raw, exitCode);
  };
  if (!pendingWindows_.count(token)) {
    // Everything closed while the process started.
    process->terminate();
    co_return WindowPtr{};
  }
  core::TimerHandle readyLimit = core::Clock::instance().singleShot(kReadyLimit, this, [ready = pending->ready] {
    ready->set(core::Result<WindowPtr>::failure("timeout", "extension window not ready within 20 s"));
  });
  auto waiting = platform::SharedReply<core::Result<WindowPtr>>::wait(pending->ready);
  const core::Result<WindowPtr> ready = co_await waiting;
  readyLimit.cancel();
  if (!*alive) co_return WindowPtr{};
  if (!ready.ok()) {
    KQLog::error("启动直播扩展窗口失败: " + ready.errorMessage);
    if (pendingWindows_.count(token) && pendingWindows_[token] == pending) forget();
    process->kill();
    co_return WindowPtr{};
  }
  co_return *ready.value;
}

void LiveExtensionWindowService::onWindowProcessExit(const std::string& token, const ChildProcess* process,
                                                     int exitCode) {
  KQLog::info("直播扩展窗口进程已退出 pid=" + std::to_string(process->processId()) + " code=" + std::to_string(exitCode));
  const auto it = std::find_if(connections_.begin(), connections_.end(),
                               [process](const auto& entry) { return entry.second->process.get() == process; });
  if (it != connections_.end()) {
    const WindowPtr window = it->second;
    connections_.erase(it);
    core::launch(closeContext(window), "live extension window close");
    if (window->connection) window->connection->dispose();
  }
  if (const auto it = pendingWindows_.find(token); it != pendingWindows_.end()) {
    const auto pending = it->second;
    pendingWindows_.erase(it);
    pending->ready->set(core::Result<WindowPtr>::failure("exited", "extension process exited: " + std::to_string(exitCode)));
  }
  refreshWindowSummaries();
}

// ---- admission ----

QCoro::Task<void> LiveExtensionWindowService::acceptSocket(QTcpSocket* socket) {
  const auto alive = alive_;
  const QPointer<QTcpSocket> guard(socket);
  auto closeSocket = [guard] {
    if (!guard) return;
    guard->abort();
    guard->deleteLater();
  };
  auto reader = SocketLineReader::create(socket, kMaxHelloBytes);
  auto reading = reader->next(kHelloWait);
  const ReadLine first = co_await reading;
  if (!*alive || !guard) co_return closeSocket();
  if (first.kind != ReadLine::Kind::line) co_return closeSocket();
  const auto hello = decodeJson(first.text);
  if (!hello || core::json::stringOr(*hello, "type") != "hello") co_return closeSocket();
  const Json* tokenValue = core::json::member(*hello, "token");
  const Json* idValue = core::json::member(*hello, "windowId");
  const auto token = tokenValue ? core::json::toString(*tokenValue) : std::nullopt;
  const auto windowId = idValue ? core::json::exactInt(*idValue) : std::nullopt;
  if (!token || !windowId) co_return closeSocket();
  std::shared_ptr<PendingLaunch> pending;
  std::string pendingToken;
  for (const auto& [candidate, launch] : pendingWindows_) {
    if (tokensEqual(candidate, *token)) {
      pending = launch;
      pendingToken = candidate;
    }
  }
  if (!pending || pending->windowId != *windowId) co_return closeSocket();
  const WindowPtr window = pending->window;
  try {
    for (int poll = 0; poll < kProcessPolls && !window->process; ++poll) {
      co_await core::sleepFor(kProcessPoll);
      if (!*alive) co_return;
    }
    if (!needs_.ensureRenderPipeServer) throw std::runtime_error("render pipe server initialization failed");
    auto ensuring = needs_.ensureRenderPipeServer();
    const bool pipe = co_await ensuring;
    if (!*alive) co_return;
    if (!pipe) throw std::runtime_error("render pipe server initialization failed");
    if (!contexts_.isSafeExtensionContext(*window->context))
      throw std::runtime_error("unsafe extension range: base=" + std::to_string(window->context->basePosition()) +
                               ", max=" + std::to_string(kConfiguredMaxCells));
    auto registering = replaceRangeScene(window, 11, 0);
    const int64_t texture = co_await registering;
    if (!*alive) co_return;
    if (texture < 1) throw std::runtime_error("range scene registration failed");
    const auto still = pendingWindows_.find(pendingToken);
    if (!guard || still == pendingWindows_.end() || still->second != pending)
      throw std::runtime_error("the launch ended before its window was admitted");
    pendingWindows_.erase(still);
    reader->setMaxLineBytes(kMaxLineBytes);
    const std::weak_ptr<Window> weak = window;
    window->connection = LiveExtensionConnection::create(
        window->context->windowId(), socket, reader,
        [this, weak](std::string command, Json arguments) -> QCoro::Task<Json> {
          const WindowPtr held = weak.lock();
          if (!held) co_return Json{{"success", false}, {"error", "window is closing"}};
          auto handling = handleMainCommand(held, std::move(command), std::move(arguments));
          co_return co_await handling;
        },
        [this, alive, weak] {
          if (const WindowPtr held = weak.lock(); held && *alive) onConnectionClosed(held);
        });
    window->admission = nextAdmission_++;
    connections_[window->context->windowId()] = window;
    refreshWindowSummaries();
    window->connection->start();
    Json initialize = buildSnapshot(*window);
    initialize["pipeName"] = needs_.pipeName;
    initialize["sceneTextureId"] = texture;
    window->connection->sendEvent("initialize", initialize);
    if (window->connection->isOpen()) pending->ready->set(core::Result<WindowPtr>::success(window));
  } catch (const std::exception& error) {
    closeSocket();
    KQLog::error(std::string("接入直播扩展窗口失败: ") + error.what());
  }
}

void LiveExtensionWindowService::onConnectionClosed(const WindowPtr& window) {
  const int id = window->context->windowId();
  if (const auto it = connections_.find(id); it != connections_.end() && it->second == window) connections_.erase(it);
  refreshWindowSummaries();
  if (window->context->closing) return;
  suppressAutomaticReconnectForClosedWindow(*window);
  std::string devices;
  for (const auto& device : window->context->trackedDeviceIds()) devices += (devices.empty() ? "" : ",") + device;
  KQLog::warn("直播扩展窗口控制桥意外断开，已阻止所属设备自动重开 window=" + std::to_string(id) + " devices=" + devices);
  core::launch(closeContext(window), "live extension window close");
}

// ---- commands ----

QCoro::Task<Json> LiveExtensionWindowService::handleMainCommand(WindowPtr window, std::string command, Json arguments) {
  const auto alive = alive_;
  if (window->context->closing && command != "status") co_return Json{{"success", false}, {"error", "window is closing"}};
  if (command == "status") co_return Json{{"success", true}, {"snapshot", buildSnapshot(*window)}};
  if (command == "layout" || command == "page") {
    std::optional<int64_t> layout;
    std::optional<int64_t> page;
    if (command == "layout") {
      const Json* value = core::json::member(arguments, "layoutType");
      layout = value ? core::json::exactInt(*value) : std::nullopt;
      const Json* pageValue = core::json::member(arguments, "page");
      page = pageValue ? core::json::exactInt(*pageValue) : std::optional<int64_t>(0);
    } else {
      layout = window->context->layoutType;
      const Json* pageValue = core::json::member(arguments, "page");
      page = pageValue ? core::json::exactInt(*pageValue) : std::nullopt;
    }
    if (!layout || !page || *layout < INT32_MIN || *layout > INT32_MAX || *page < INT32_MIN || *page > INT32_MAX)
      co_return Json{{"success", false}, {"error", "invalid scene arguments"}};
    auto replacing = replaceRangeScene(window, int(*layout), int(*page));
    const int64_t texture = co_await replacing;
    if (!*alive) co_return Json{{"success", false}, {"error", "window is closing"}};
    co_return Json{{"success", texture > 0},
                   {"sceneTextureId", texture > 0 ? texture : -1},
                   {"pipeName", needs_.pipeName},
                   {"snapshot", buildSnapshot(*window)}};
  }
  if (command == "openSubWindow") {
    auto opening = openContextSubWindow(window);
    const bool opened = co_await opening;
    if (!*alive) co_return Json{{"success", false}, {"error", "window is closing"}};
    co_return Json{{"success", opened}, {"snapshot", buildSnapshot(*window)}};
  }
  if (command == "close") {
    suppressAutomaticReconnectForClosedWindow(*window);
    core::launch(closeContext(window), "live extension window close");
    co_return Json{{"success", true}, {"closeWindow", true}};
  }
  if (command == "action") {
    const Json* nameValue = core::json::member(arguments, "action");
    std::string action = nameValue && nameValue->is_string() ? nameValue->get<std::string>() : std::string();
    const Json* dataValue = core::json::member(arguments, "data");
    Json data = dataValue && dataValue->is_object() ? *dataValue : Json::object();
    // Held here so a later configureMain cannot pull the handler from under the await.
    const auto handler = mainHandlers_.executeAction;
    if (action.empty() || !handler) co_return Json{{"success", false}, {"error", "action handler unavailable"}};
    auto running = handler(*window->context, std::move(action), std::move(data));
    Json reply = co_await running;
    if (!*alive) co_return Json{{"success", false}, {"error", "window is closing"}};
    if (!reply.is_object()) reply = Json{{"success", false}};
    reply["snapshot"] = buildSnapshot(*window);
    co_return reply;
  }
  co_return Json{{"success", false}, {"error", "unsupported command: " + command}};
}

// ---- scenes ----

QCoro::Task<int64_t> LiveExtensionWindowService::replaceRangeScene(WindowPtr window, int layoutType, int page) {
  auto texture = std::make_shared<int64_t>(-1);
  const auto alive = alive_;
  auto step = sceneReplaceTail_.run([this, alive, window, layoutType, page, texture]() -> QCoro::Task<void> {
    if (!*alive) co_return;
    auto replacing = replaceRangeSceneNow(window, layoutType, page);
    *texture = co_await replacing;
  });
  co_await step;
  co_return *texture;
}

QCoro::Task<int64_t> LiveExtensionWindowService::replaceRangeSceneNow(WindowPtr window, int layoutType, int page) {
  if (!layout_geometry::IsLayoutType(layoutType) || page < 0 || page >= pageCount(layoutType)) co_return -1;
  auto& context = *window->context;
  PageSceneKey key;
  key.mode = 0;
  key.layoutType = layoutType;
  key.basePosition = context.basePosition();
  key.capacity = kWindowCapacity;
  key.page = page;
  if (window->sceneLease && window->sceneLease->key.layoutType == layoutType &&
      window->sceneLease->key.basePosition == key.basePosition && window->sceneLease->key.page == page)
    co_return window->sceneLease->textureId;
  if (!needs_.leases) co_return -1;
  const auto alive = alive_;
  auto acquiring = needs_.leases->acquire(PageSceneConsumerType::extensionWindowView, key);
  core::Result<PageSceneLease> lease = co_await acquiring;
  if (!lease.ok()) {
    KQLog::warn("直播扩展窗口场景切换失败 window=" + std::to_string(context.windowId()) + ": " + lease.errorMessage);
    co_return -1;
  }
  if (!*alive || context.closing) {
    if (lease.value->release) lease.value->release();
    co_return -1;
  }
  std::optional<PageSceneLease> previous = std::exchange(window->sceneLease, *lease.value);
  context.layoutType = layoutType;
  context.page = page;
  context.sceneTextureId = int(lease.value->textureId);
  if (previous && previous->release) previous->release();
  co_return lease.value->textureId;
}

QCoro::Task<bool> LiveExtensionWindowService::openContextSubWindow(WindowPtr window) {
  if (!window->sceneLease || !needs_.leases) co_return false;
  const auto alive = alive_;
  if (!needs_.ensureRenderPipeServer) co_return false;
  auto ensuring = needs_.ensureRenderPipeServer();
  const bool pipe = co_await ensuring;
  if (!*alive || !pipe || !window->sceneLease) co_return false;
  const int number = window->nextSubWindowSequence++;
  const int id = window->context->windowId();
  const QString title = shell::trKey("直播扩展窗口") + QStringLiteral(" %1 - ").arg(id) + shell::trKey("子渲染") +
                        QStringLiteral(" %1").arg(number);
  auto acquiring = needs_.leases->acquire(PageSceneConsumerType::subRenderWindow, window->sceneLease->key);
  core::Result<PageSceneLease> lease = co_await acquiring;
  if (!*alive) co_return false;
  if (!lease.ok()) {
    KQLog::error("扩展窗口开启子渲染窗口失败: " + lease.errorMessage);
    co_return false;
  }
  ChildStart start;
  start.arguments = {QStringLiteral("--sub-window"),
                     QStringLiteral("--payload=") + QString::fromStdString(pages::subRenderPayload(
                                                        {needs_.pipeName, title, lease.value->textureId}))};
  start.label = QStringLiteral("直播扩展窗口 %1 子渲染 %2").arg(id).arg(number);
  start.startLimit = pages::SubRenderProcessLauncher::kDefaultStartLimit;
  auto starting = needs_.launcher->start(std::move(start));
  const core::Result<std::shared_ptr<ChildProcess>> started = co_await starting;
  if (!*alive || !started.ok() || window->context->closing) {
    if (started.ok()) (*started.value)->terminate();
    if (lease.value->release) lease.value->release();
    if (!started.ok()) KQLog::error("扩展窗口开启子渲染窗口失败: " + started.errorMessage);
    co_return false;
  }
  const std::shared_ptr<ChildProcess> process = *started.value;
  KQLog::info(start.label.toStdString() + "进程已启动 pid=" + std::to_string(process->processId()));
  window->subWindows.emplace_back(process, *lease.value);
  const std::weak_ptr<Window> weak = window;
  process->onExit = [weak, raw = process.get()](int) {
    const WindowPtr held = weak.lock();
    if (!held) return;
    auto& subs = held->subWindows;
    const auto it = std::find_if(subs.begin(), subs.end(), [raw](const auto& entry) { return entry.first.get() == raw; });
    if (it == subs.end()) return;
    PageSceneLease leaseOfSub = it->second;
    subs.erase(it);
    if (leaseOfSub.release) leaseOfSub.release();
  };
  co_return true;
}

std::optional<LiveExtensionWindowSceneSource> LiveExtensionWindowService::getWindowSceneSource(int windowId) const {
  const auto it = connections_.find(windowId);
  if (it == connections_.end() || !it->second->connection || !it->second->connection->isOpen() ||
      it->second->context->closing)
    return std::nullopt;
  const auto& context = *it->second->context;
  return LiveExtensionWindowSceneSource{context.windowId(), context.basePosition(), kWindowCapacity, context.layoutType,
                                        context.page};
}

// ---- snapshot, sync and queries ----

Json LiveExtensionWindowService::buildSnapshot(const Window& window) const {
  auto& context = *window.context;
  Json snapshot{{"windowId", context.windowId()},
                {"basePosition", context.basePosition()},
                {"capacity", kWindowCapacity},
                {"freeSlots", context.availablePositionCount()},
                {"layoutType", context.layoutType},
                {"page", context.page},
                {"sceneTextureId", context.sceneTextureId}};
  if (mainHandlers_.buildSnapshot) {
    const Json page = mainHandlers_.buildSnapshot(context);
    if (page.is_object())
      for (const auto& [key, value] : page.items()) snapshot[key] = value;
  }
  return snapshot;
}

void LiveExtensionWindowService::scheduleStateSync() {
  stateSyncTimer_.cancel();
  stateSyncTimer_ = core::Clock::instance().singleShot(kStateSyncDelay, this, [this] { sendStateToAll(); });
}

void LiveExtensionWindowService::sendStateToAll() {
  const auto windows = connections_;
  for (const auto& [id, window] : windows)
    if (window->connection && window->connection->isOpen() && !window->context->closing)
      window->connection->sendEvent("state", buildSnapshot(*window));
}

bool LiveExtensionWindowService::hasOpenExtensionWindows() const {
  return std::any_of(connections_.begin(), connections_.end(), [](const auto& entry) {
    return entry.second->connection && entry.second->connection->isOpen() && !entry.second->context->closing;
  });
}

void LiveExtensionWindowService::focusExtensionWindow(int windowId) {
  const auto it = connections_.find(windowId);
  if (it == connections_.end() || !it->second->connection || !it->second->connection->isOpen() ||
      it->second->context->closing)
    return;
  it->second->connection->sendEvent("focus");
}

QCoro::Task<bool> LiveExtensionWindowService::requestCloseExtensionWindow(int windowId) {
  const auto it = connections_.find(windowId);
  if (it == connections_.end() || !it->second->connection || !it->second->connection->isOpen() ||
      it->second->context->closing)
    co_return false;
  it->second->connection->sendEvent("requestClose");
  co_return true;
}

void LiveExtensionWindowService::suppressAutomaticReconnectForClosedWindow(const Window& window) {
  for (const auto& device : window.context->trackedDeviceIds())
    if (!device.empty()) manuallyClosedDeviceIds_.insert(device);
}

void LiveExtensionWindowService::allowExtensionWindowForManualPreview(const std::string& deviceId) {
  if (!deviceId.empty()) manuallyClosedDeviceIds_.erase(deviceId);
}

bool LiveExtensionWindowService::isAutomaticReconnectSuppressed(const std::string& deviceId) const {
  return !deviceId.empty() && manuallyClosedDeviceIds_.count(deviceId);
}

// ---- routing ----

int LiveExtensionWindowService::requiredCells(const pages::LiveExtensionPreviewRequest& request) {
  if (request.nvrChannelMask) {
    // The mask counts while it is positive as a signed number.
    const auto mask = static_cast<int64_t>(*request.nvrChannelMask);
    return mask > 0 ? std::popcount(static_cast<uint64_t>(mask)) : 0;
  }
  return std::max(request.normalRequiredSlots, 1);
}

QCoro::Task<bool> LiveExtensionWindowService::routePreview(pages::LiveExtensionPreviewRequest request) {
  if (isChild()) co_return false;
  const int required = requiredCells(request);
  if (required <= 0 || !mainHandlers_.startPreview) co_return false;
  if (required > kMaxCellsPerRequest) {
    KQLog::error("扩展窗口请求越过单窗口安全上限 device=" + request.deviceId + " required=" + std::to_string(required));
    showSnack("单次直播需要的画面数量超过扩展窗口64格安全上限");
    co_return false;
  }
  if (request.automaticReconnect && isAutomaticReconnectSuppressed(request.deviceId)) {
    KQLog::info("扩展窗口忽略手动关闭后的自动重连 device=" + request.deviceId);
    co_return false;
  }
  if (!request.automaticReconnect) allowExtensionWindowForManualPreview(request.deviceId);
  auto routed = std::make_shared<bool>(false);
  const auto alive = alive_;
  // Queued now, in call order: a failing request answers false and frees the chain.
  auto step = routingTail_.run([this, alive, routed, request = std::move(request)]() -> QCoro::Task<void> {
    if (!*alive) co_return;
    try {
      auto routing = routePreviewLocked(request);
      *routed = co_await routing;
    } catch (const std::exception& error) {
      KQLog::error(std::string("路由直播扩展窗口失败: ") + error.what());
      *routed = false;
    }
  });
  co_await step;
  co_return *alive && *routed;
}

QCoro::Task<bool> LiveExtensionWindowService::routePreviewLocked(pages::LiveExtensionPreviewRequest request) {
  const auto alive = alive_;
  const std::string& device = request.deviceId;
  const bool automatic = request.automaticReconnect;
  if (automatic && isAutomaticReconnectSuppressed(device)) co_return false;
  const int required = requiredCells(request);
  std::set<int> blocked;
  for (const int position : request.blockedGlobalPositions)
    if (!request.allowedSavedConflictPositions.count(position)) blocked.insert(position);

  WindowPtr chosen;
  for (const auto& [id, window] : connections_) {
    if (!window->connection || !window->connection->isOpen() || window->context->closing) continue;
    if (window->context->availablePositionCount(blocked) < required) continue;
    if (!chosen || window->admission < chosen->admission) chosen = window;
  }
  bool created = false;
  if (!chosen) {
    if (automatic) co_return false;  // automatic restarts never open windows
    if (!takeAvailableWindowId(windowIdsInUse(), primaryCellCount_) ||
        !nextAvailableBasePosition(allContexts(), primaryCellCount_)) {
      showSnack("已达到直播扩展窗口数量上限");
      co_return false;
    }
    auto confirming = confirmCreateExtensionWindow();
    const bool agreed = co_await confirming;
    if (!*alive || !agreed) co_return false;
    auto confirmingMemory = confirmExtensionWindowMemory();
    const bool enoughMemory = co_await confirmingMemory;
    if (!*alive) co_return false;
    if (!enoughMemory) {
      lastCreationDeclinedAt_ = core::Clock::instance().monotonic();
      co_return false;
    }
    operationInProgress_.set(true);
    auto launching = launchExtensionWindow();
    chosen = co_await launching;
    if (!*alive) co_return false;
    operationInProgress_.set(false);
    if (!chosen) {
      showSnack("直播扩展窗口创建失败");
      co_return false;
    }
    lastCreationDeclinedAt_.reset();
    created = true;
  }

  if ((!automatic || !isAutomaticReconnectSuppressed(device)) && mainHandlers_.startPreview) {
    const int windowId = chosen->context->windowId();
    KQLog::info("扩展窗口开始路由 device=" + device + " window=" + std::to_string(windowId) + " base=" +
                std::to_string(chosen->context->basePosition()) + " required=" + std::to_string(required));
    auto starting = startPreviewWithinLimit(chosen, request);
    const pages::LiveExtensionPreviewResult result = co_await starting;
    if (!*alive) co_return false;
    if (!(automatic && isAutomaticReconnectSuppressed(device))) {
      if (chosen->connection && chosen->connection->isOpen() && !chosen->context->closing)
        chosen->connection->sendEvent("state", buildSnapshot(*chosen));
      if (result.success) {
        KQLog::info("扩展窗口路由成功 device=" + device + " window=" + std::to_string(windowId) + " free=" +
                    std::to_string(result.freeSlots));
        co_return true;
      }
      const std::string reason =
          result.error && !result.error->empty() ? *result.error : std::string("startLivePlay returned false");
      if (reason.rfind("main window retain", 0) == 0) {
        KQLog::info("主窗口已恢复断线格归属，取消扩展路由 device=" + device + " window=" + std::to_string(windowId));
      } else {
        KQLog::warn("扩展窗口播放失败 device=" + device + " window=" + std::to_string(windowId) + ": " + reason);
        schedulePreviewFailureNotice();
        co_return false;
      }
    }
  }
  if (created) closeUnusedConnection(chosen);
  co_return false;
}

// The page's start, given at most 90 s: beyond that the request fails (the start goes
// on unobserved and cleans up after itself).
QCoro::Task<pages::LiveExtensionPreviewResult> LiveExtensionWindowService::startPreviewWithinLimit(
    WindowPtr window, pages::LiveExtensionPreviewRequest request) {
  using Reply = platform::SharedReply<core::Result<pages::LiveExtensionPreviewResult>>;
  auto reply = std::make_shared<Reply>();
  const auto handler = mainHandlers_.startPreview;  // held: configureMain may replace it meanwhile
  core::launch([](std::function<QCoro::Task<pages::LiveExtensionPreviewResult>(pages::LiveExtensionWindowContext&,
                                                                              pages::LiveExtensionPreviewRequest)>
                      start,
                  WindowPtr held, pages::LiveExtensionPreviewRequest asked,
                  std::shared_ptr<Reply> answer) -> QCoro::Task<void> {
    try {
      auto running = start(*held->context, std::move(asked));
      pages::LiveExtensionPreviewResult result = co_await running;
      answer->set(core::Result<pages::LiveExtensionPreviewResult>::success(std::move(result)));
    } catch (const std::exception& error) {
      answer->set(core::Result<pages::LiveExtensionPreviewResult>::failure("error", error.what()));
    }
  }(handler, window, std::move(request), reply), "live extension preview start");
  core::TimerHandle limit = core::Clock::instance().singleShot(kPreviewStartLimit, this, [reply] {
    reply->set(core::Result<pages::LiveExtensionPreviewResult>::failure("timeout", "extension preview start timed out after 90 s"));
  });
  auto waiting = Reply::wait(reply);
  const core::Result<pages::LiveExtensionPreviewResult> answered = co_await waiting;
  limit.cancel();
  if (!answered.ok()) throw std::runtime_error(answered.errorMessage);
  co_return *answered.value;
}

void LiveExtensionWindowService::schedulePreviewFailureNotice() {
  ++pendingPreviewFailureCount_;
  previewFailureNoticeTimer_.cancel();
  previewFailureNoticeTimer_ = core::Clock::instance().singleShot(kPreviewFailureNoticeDelay, this, [this] {
    const int count = std::exchange(pendingPreviewFailureCount_, 0);
    previewFailureNoticeTimer_ = {};
    QString text = shell::trKey("直播扩展窗口播放失败");
    if (count >= 2) text += QStringLiteral(" (%1)").arg(count);
    if (needs_.snack) needs_.snack(text);
  });
}

// A window opened for a request that did not take it: told to shut down, its context
// closed, its connection dropped; a process that stays is killed after the grace.
void LiveExtensionWindowService::closeUnusedConnection(const WindowPtr& window) {
  if (window->connection) window->connection->sendEvent("shutdown");
  if (const auto it = connections_.find(window->context->windowId()); it != connections_.end() && it->second == window)
    connections_.erase(it);
  core::launch(endWindow(window), "live extension unused window close");
}

QCoro::Task<void> LiveExtensionWindowService::endWindow(WindowPtr window) {
  const auto alive = alive_;
  auto contextClosing = closeContext(window);
  co_await contextClosing;
  if (window->process && window->process->running()) {
    auto exiting = waitForExit(window->process, kExitGrace);
    const bool exited = co_await exiting;
    if (!exited) window->process->kill();
  }
  if (*alive && window->connection) window->connection->dispose();
}

// ---- reveal ----

namespace {

bool isUsable(const std::shared_ptr<LiveExtensionConnection>& connection, const LiveExtensionWindowContext& context) {
  return connection && connection->isOpen() && !context.closing;
}

}  // namespace

int LiveExtensionWindowService::layoutPageSize(int layoutType) {
  const int cells = layout_geometry::CellsOfLayout(layoutType);
  return cells > 0 ? cells : kWindowCapacity;
}

int64_t LiveExtensionWindowService::cancelPendingStreamFocusRequests() {
  const int64_t number = ++streamFocusRequestSequence_;
  for (const auto& [id, window] : connections_)
    if (isUsable(window->connection, *window->context))
      window->connection->sendEvent("cancelFocusStream", Json{{"focusRequestId", number}});
  return number;
}

std::vector<LiveExtensionWindowService::WindowPtr> LiveExtensionWindowService::usableWindowsByBase() const {
  std::vector<WindowPtr> windows;
  for (const auto& [id, window] : connections_)
    if (isUsable(window->connection, *window->context)) windows.push_back(window);
  std::stable_sort(windows.begin(), windows.end(), [](const WindowPtr& a, const WindowPtr& b) {
    return a->context->basePosition() < b->context->basePosition();
  });
  return windows;
}

bool LiveExtensionWindowService::sendSceneToWindow(const Window& window, int64_t focusRequest, int64_t texture) {
  if (!isUsable(window.connection, *window.context)) return false;
  Json fields{{"snapshot", buildSnapshot(window)}, {"pipeName", needs_.pipeName}, {"sceneTextureId", texture}};
  // Only the newest request brings a window forward; an overtaken one still shows the
  // page it switched to.
  if (streamFocusRequestSequence_ != focusRequest) {
    window.connection->sendEvent("syncScene", fields);
    return false;
  }
  fields["focusRequestId"] = focusRequest;
  window.connection->sendEvent("focus", fields);
  return true;
}

QCoro::Task<bool> LiveExtensionWindowService::revealStream(std::string deviceId, std::optional<int> channel) {
  const bool matchChannel = channel.has_value();
  return revealSelectedStream(std::move(deviceId), channel, matchChannel);
}

QCoro::Task<bool> LiveExtensionWindowService::revealSelectedStream(std::string deviceId, std::optional<int> channel,
                                                                   bool matchChannel, bool activeTextureOnly) {
  const int64_t number = cancelPendingStreamFocusRequests();
  struct Candidate {
    WindowPtr window;
    int position = 0;
    int local = 0;
    bool onPage = false;
  };
  std::optional<Candidate> best;
  bool selectionChanged = false;
  for (const WindowPtr& window : usableWindowsByBase()) {
    auto& context = *window->context;
    selectionChanged = context.selectStreams(deviceId, channel, matchChannel) || selectionChanged;
    const int cells = layoutPageSize(context.layoutType);
    for (const auto& [position, owner] : context.streamOwners()) {
      if (owner.deviceId != deviceId || (matchChannel && owner.channel != channel)) continue;
      const int local = context.localIndexForPosition(position);
      if (local < 0 || local >= kWindowCapacity) continue;
      if (activeTextureOnly && context.textureIds()[size_t(local)] <= 1) continue;
      const bool onPage = local >= cells * context.page && local < cells * (context.page + 1);
      if (!best || (onPage && !best->onPage) || (onPage == best->onPage && position < best->position))
        best = Candidate{window, position, local, onPage};
    }
  }
  if (selectionChanged) scheduleStateSync();
  if (!best) co_return false;

  const int channelForLog = channel.value_or(-1);
  const auto alive = alive_;
  try {
    auto& context = *best->window->context;
    const int targetPage = best->local / layoutPageSize(context.layoutType);
    if (targetPage != context.page) {
      auto replacing = replaceRangeScene(best->window, context.layoutType, targetPage);
      const int64_t texture = co_await replacing;
      if (!*alive || texture < 1) co_return false;
    }
    if (!sendSceneToWindow(*best->window, number, context.sceneTextureId)) co_return false;
    KQLog::info("列表定位直播扩展窗口 device=" + deviceId + " channel=" + std::to_string(channelForLog) +
                " window=" + std::to_string(context.windowId()) + " position=" + std::to_string(best->position) +
                " page=" + std::to_string(targetPage));
    co_return true;
  } catch (const std::exception& error) {
    KQLog::warn("列表选择定位直播扩展窗口失败 device=" + deviceId + " channel=" + std::to_string(channelForLog) +
                ": " + error.what());
  }
  co_return false;
}

QCoro::Task<bool> LiveExtensionWindowService::revealSharedPage(int basePosition, int capacity, int layoutType,
                                                               int page, int windowId) {
  const int64_t number = cancelPendingStreamFocusRequests();
  const auto it = connections_.find(windowId);
  if (it == connections_.end() || !isUsable(it->second->connection, *it->second->context) ||
      it->second->context->basePosition() != basePosition || capacity != kWindowCapacity)
    co_return false;
  const WindowPtr window = it->second;
  const std::string where =
      "window=" + std::to_string(windowId) + " layout=" + std::to_string(layoutType) + " page=" + std::to_string(page);
  const auto alive = alive_;
  try {
    auto replacing = replaceRangeScene(window, layoutType, page);
    const int64_t texture = co_await replacing;
    if (!*alive || texture < 1) co_return false;
    if (!sendSceneToWindow(*window, number, texture)) co_return false;
    KQLog::info("分享管理定位直播扩展窗口 " + where);
    co_return true;
  } catch (const std::exception& error) {
    KQLog::warn("分享管理定位直播扩展窗口失败 " + where + ": " + error.what());
  }
  co_return false;
}

// ---- closing ----

QCoro::Task<void> LiveExtensionWindowService::closeContext(WindowPtr window) {
  auto& context = *window->context;
  if (context.closing) co_return;
  context.closing = true;
  refreshWindowSummaries();
  const auto alive = alive_;
  const LiveExtensionWindowSceneSource source{context.windowId(), context.basePosition(), kWindowCapacity,
                                              context.layoutType, context.page};
  const auto handlers = closingHandlers_;
  for (const auto& handler : handlers) {
    try {
      auto running = handler(source);
      co_await running;
    } catch (const std::exception& error) {
      KQLog::error("扩展窗口关闭前释放外部资源失败 window=" + std::to_string(context.windowId()) + ": " + error.what());
    }
    if (!*alive) co_return;
  }
  auto subWindows = std::move(window->subWindows);
  window->subWindows.clear();
  for (auto& [process, lease] : subWindows) {
    process->onExit = nullptr;
    process->terminate();
    if (lease.release) lease.release();
  }
  if (mainHandlers_.stopStreams) {
    try {
      for (const auto& device : context.trackedDeviceIds()) mainHandlers_.stopStreams(device);
    } catch (const std::exception& error) {
      KQLog::error(std::string("停止扩展窗口直播失败: ") + error.what());
    }
  }
  if (auto lease = std::exchange(window->sceneLease, std::nullopt); lease && lease->release) lease->release();
  context.sceneTextureId = -1;
  context.clearSlots();
}

void LiveExtensionWindowService::closeAllForApplicationExit() {
  core::launch(closeAllExtensionWindows(), "close live extension windows");
}

QCoro::Task<void> LiveExtensionWindowService::closeAllExtensionWindows() {
  const auto alive = alive_;
  stateSyncTimer_.cancel();
  const auto windows = connections_;
  for (const auto& [id, window] : windows)
    if (window->connection) window->connection->sendEvent("shutdown");
  // Every window closes at once; the slowest one sets the pace.
  std::vector<QCoro::Task<void>> closing;
  for (const auto& [id, window] : windows) closing.push_back(endWindow(window));
  for (auto& task : closing) co_await task;
  if (!*alive) co_return;
  const auto pending = pendingWindows_;
  for (const auto& [token, launch] : pending) {
    launch->window->context->closing = true;
    if (launch->window->process) launch->window->process->terminate();
    launch->ready->set(core::Result<WindowPtr>::failure("exiting", "application exiting"));
  }
  connections_.clear();
  pendingWindows_.clear();
  manuallyClosedDeviceIds_.clear();
  lastCreationDeclinedAt_.reset();
  refreshWindowSummaries();
  operationInProgress_.set(false);
  server_.reset();
}

void LiveExtensionWindowService::setChildLaunchArgs(const shell::LiveExtensionLaunchArgs& args) {
  childBridge_.setLaunchArgs({args.port, args.token, args.windowId});
}

}  // namespace live_extension
