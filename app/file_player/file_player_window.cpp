#include "file_player/file_player_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/kv_store.h"
#include "core/overlay_messages.h"
#include "engine/event_stream.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_deletion.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_history.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_notice.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "logging/kq_log.h"
#include "pages/chrome/fullscreen_controller.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/player_event_channels.h"
#include "shell/brand/app_global.h"
#include "shell/startup/await_within.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/startup_window.h"
#include "translations/tr.h"

namespace file_player {
namespace {

using player_binding::isTrue;

constexpr const char* kDefaultProduct = "Ruvo Pro";

// A widget where the Delete key edits text.
bool editsText(const QWidget* widget) {
  if (widget == nullptr) return false;
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

std::optional<double> numberOf(const nlohmann::json& record, const char* key) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

FilePlayerWindow::FilePlayerWindow(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}

FilePlayerWindow::~FilePlayerWindow() {
  if (listening_ && qApp != nullptr) qApp->removeEventFilter(this);
}

QWidget* FilePlayerWindow::topWindow() const {
  shell::StartupWindow* window = logic_.needs().window;
  return window ? window->window() : nullptr;
}

void FilePlayerWindow::listen() {
  if (listening_ || listenersDisposed_) return;
  listening_ = true;
  if (qApp != nullptr) qApp->installEventFilter(this);
  if (shell::StartupWindow* window = logic_.needs().window) {
    QPointer<FilePlayerWindow> self = this;
    window->preventClose([self] {
      if (self) self->onWindowClose();
    });
  }
  if (auto* requests = logic_.needs().openRequests; requests && !openRequests_.active()) {
    QPointer<FilePlayerAppLogic> owner = &logic_;
    openRequests_ = requests->listen([owner](const shell::FilePlayerOpenRequest& request) {
      if (owner && !owner->isClosing()) {
        core::launch(owner->playlist().handleExternalOpenRequest(request), "file player open request");
      }
    });
  }
}

bool FilePlayerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    // Each key reaches the filter once per widget on its way; take it at its target.
    if (watched == QApplication::focusWidget() || QApplication::focusWidget() == nullptr) {
      return handleKeyPress(static_cast<const QKeyEvent&>(*event));
    }
    return false;
  }
  if (event->type() == QEvent::Resize && watched == topWindow()) onWindowResize();
  return false;
}

// Preferences.

void FilePlayerWindow::restorePlayerPreferences() {
  const core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) return;
  const auto stored = box->getString(FilePlayerPlaylist::kPreferencesKey);
  if (!stored) return;
  const nlohmann::json record = nlohmann::json::parse(*stored, nullptr, false);
  if (!record.is_object()) return;
  const int cells = int(std::trunc(numberOf(record, "layoutCells").value_or(9)));
  const int layout = cells == 1 || cells == 4 || cells == 8 || cells == 9 ? cells : 9;
  state_.layoutCells.set(layout);
  state_.currentLayoutMode.set(FilePlayerPlayback::modeOfCells(layout));
  const double volume = std::clamp(numberOf(record, "audioVolume").value_or(kDefaultAudioVolume), -1.0, 1000.0);
  state_.audioVolume.set(std::clamp(int(std::trunc(volume)), 0, kMaxAudioVolume));
  const auto flag = [&](const char* key) -> std::optional<bool> {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
  };
  const bool pinned = flag("panelPinned") == true;
  state_.panelPinned.set(pinned);
  state_.showPanel.set(pinned || flag("showPanel") != false);
  const auto text = [&](const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
  };
  state_.contentMode.set(text("contentMode") == QLatin1String("image") ? FilePlayerContentMode::image
                                                                        : FilePlayerContentMode::video);
  state_.historyGroupMode.set(historyGroupModeNamed(text("historyGroupMode")).value_or(FilePlayerHistoryGroupMode::none));
  const auto order = record.find("deleteActionOrder");
  std::vector<QString> names;
  if (order != record.end() && order->is_array()) {
    for (const auto& item : *order) {
      names.push_back(QString::fromStdString(item.is_string() ? item.get<std::string>() : item.dump()));
    }
  }
  state_.deleteActionOrder.assign(FilePlayerDeletion::normalizeDeleteActionOrder(names));
}

// The native player.

std::pair<QString, QString> FilePlayerWindow::filePlayerPathMetadata() const {
  const QVariantMap paths = shell::AppGlobal::getPlayerPathMetadata();
  QString product = logic_.needs().productName;
  if (product.isEmpty()) product = paths.value(QStringLiteral("productName")).toString();
  product = product.trimmed();
  if (product.isEmpty()) product = QString::fromLatin1(kDefaultProduct);
  return {paths.value(QStringLiteral("companyName")).toString(), product + QStringLiteral(" File Player")};
}

QCoro::Task<void> FilePlayerWindow::initializeLocalReplayPlayer() {
  if (logic_.isClosing() || state_.playerReady.value() || state_.isInitializing.value()) co_return;
  state_.isInitializing.set(true);
  auto self = core::guard(this);
  try {
    const auto [company, product] = filePlayerPathMetadata();
    KQLog::info("文件播放器开始初始化原生回放引擎: product=" + product.toStdString());
    auto& player = logic_.player();
    auto starting = player.initialOBS(logic_.needs().executableFolder.toStdString(), 1.0, company.toStdString(),
                                      product.toStdString(), 0, kSlotCount, 0);
    const auto started = co_await std::move(starting);
    CORE_GUARD_OR_RETURN(self);
    if (!isTrue(started)) {
      KQLog::error("文件播放器原生回放引擎初始化失败");
      snack(shell::trKey("播放器初始化失败"));
      state_.isInitializing.set(false);
      co_return;
    }
    if (logic_.isClosing()) {
      state_.isInitializing.set(false);
      co_return;
    }
    if (!playerEvents_) {
      QPointer<FilePlayerAppLogic> owner = &logic_;
      playerEvents_ = player_binding::subscribePlayerEvents(player_binding::kRecordPlayerEvents,
                                                            [owner](const engine::EncodableValue& event) {
                                                              if (owner) owner->events().onPlayerCommandListener(event);
                                                            });
    }
    const int code = player_binding::indexOf(state_.currentLayoutMode.value());
    auto pending64 = player.updateCurrMode(kRecordMode);
    (void)co_await std::move(pending64);
    CORE_GUARD_OR_RETURN(self);
    auto pending65 = player.setLayoutType(kRecordMode, code);
    (void)co_await std::move(pending65);
    CORE_GUARD_OR_RETURN(self);
    auto pending66 = player.setPageId(kRecordMode, code, state_.currentPage.value());
    (void)co_await std::move(pending66);
    CORE_GUARD_OR_RETURN(self);
    state_.playerReady.set(true);
    KQLog::info("文件播放器原生回放引擎初始化完成");
  } catch (const std::exception& error) {
    KQLog::error(std::string("文件播放器原生回放引擎初始化异常: ") + error.what() + "\n");
    snack(shell::trKey("播放器初始化失败"));
  }
  if (self) state_.isInitializing.set(false);
}

// Window size.

void FilePlayerWindow::onWindowResize() {
  sizeTimer_.cancel();
  sizeTimer_ = core::Clock::instance().singleShot(kWindowSizeSaveDelay, this, [this] { saveCurrentWindowSize(); });
}

void FilePlayerWindow::onWindowResized() {
  sizeTimer_.cancel();
  saveCurrentWindowSize();
}

void FilePlayerWindow::saveCurrentWindowSize() {
  QWidget* window = topWindow();
  core::KvStore* box = logic_.needs().settingsBox;
  if (window == nullptr || box == nullptr) return;
  const auto* fullscreen = pages::FullscreenController::registered();
  if (window->isFullScreen() || window->isMaximized() || (fullscreen && fullscreen->isFullscreen.value())) return;
  const QSize size = window->size();
  if (size.width() <= 0 || size.height() <= 0) return;
  const nlohmann::json pair = nlohmann::json::array({double(size.width()), double(size.height())});
  if (!box->set(kWindowSizeKey, core::KvValue(pair.dump()))) KQLog::warn("保存文件播放器窗口尺寸失败: write failed");
}

// Keys.

bool FilePlayerWindow::handleKeyPress(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  if (event.key() == Qt::Key_Escape) {
    core::launch(exitFullscreen(), "file player full screen end");
    return true;
  }
  if (event.key() != Qt::Key_Delete) return false;
  // In a text field the key edits the text, never a record or a file.
  if (editsText(QApplication::focusWidget())) return false;
  if (QApplication::activeModalWidget() != nullptr || handlingDeleteShortcut_) return true;
  handlingDeleteShortcut_ = true;
  core::launch(
      [](QPointer<FilePlayerWindow> self, FilePlayerAppLogic* logic) -> QCoro::Task<void> {
        try {
          auto pending67 = logic->deletion().executePrimaryDeleteShortcut();
          co_await std::move(pending67);
        } catch (...) {
          if (self) self->handlingDeleteShortcut_ = false;
          throw;
        }
        if (self) self->handlingDeleteShortcut_ = false;
      }(this, &logic_),
      "file player delete key");
  return true;
}

// Full screen and panels.

QCoro::Task<void> FilePlayerWindow::enterFullscreen() {
  if (!state_.playerReady.value()) {
    snack(shell::trKey("播放器初始化中"));
    co_return;
  }
  auto entering = pages::FullscreenController::to().enterFullscreen(
      kRecordMode, player_binding::indexOf(state_.currentLayoutMode.value()));
  co_await std::move(entering);
}

QCoro::Task<void> FilePlayerWindow::exitFullscreen() {
  auto leaving = pages::FullscreenController::to().exitFullscreen();
  co_await std::move(leaving);
}

void FilePlayerWindow::toggleTitle() {
  state_.showTitle.set(!state_.showTitle.value().value_or(true));
  logic_.playback().forceRefreshVideoLayout();
}

void FilePlayerWindow::togglePanel() {
  state_.showPanel.set(!state_.showPanel.value());
  core::launch(logic_.playlist().persistPlayerPreferences(), "file player preferences");
}

void FilePlayerWindow::hideFloatingPanel() {
  if (state_.panelPinned.value() || !state_.showPanel.value()) return;
  state_.showPanel.set(false);
  core::launch(logic_.playlist().persistPlayerPreferences(), "file player preferences");
}

void FilePlayerWindow::setPanelPinned(bool pinned) {
  state_.panelPinned.set(pinned);
  if (pinned) state_.showPanel.set(true);
  core::launch(logic_.playlist().persistPlayerPreferences(), "file player preferences");
}

// Closing.

void FilePlayerWindow::onWindowClose() { core::launch(closeFilePlayerWindow(), "file player close"); }

void FilePlayerWindow::endProcess(int code) {
  if (ended_) return;
  ended_ = true;
  watchdog_.cancel();
  if (logic_.needs().endProcess) {
    logic_.needs().endProcess(code);
  } else {
    shell::endProcess(code);
  }
}

QCoro::Task<void> FilePlayerWindow::closeFilePlayerWindow() {
  if (logic_.isClosing()) co_return;
  logic_.setClosing();
  KQLog::info("文件播放器开始关闭");
  watchdog_ = core::Clock::instance().singleShot(kCloseWatchdog, this, [this] {
    KQLog::warn("文件播放器清理超时，强制结束独立进程");
    endProcess(0);
  });
  auto self = core::guard(this);
  auto warnUnless = [](const auto& outcome, const char* line) {
    if (!outcome.ok()) KQLog::warn(line + outcome.error);
  };
  try {
    saveCurrentWindowSize();
    disposeListeners();
    if (auto* fullscreen = pages::FullscreenController::registered(); fullscreen && fullscreen->isFullscreen.value()) {
      auto pending68 = shell::awaitWithin(fullscreen->exitFullscreen(), kCloseStepLimit);
      const auto left = co_await std::move(pending68);
      CORE_GUARD_OR_RETURN(self);
      warnUnless(left, "退出文件播放器全屏失败: ");
    }
    if (QWidget* window = topWindow()) window->hide();
    auto pending69 = shell::awaitWithin(logic_.playback().pendingPlayTask(), kClosePlayLimit);
    const auto played = co_await std::move(pending69);
    CORE_GUARD_OR_RETURN(self);
    warnUnless(played, "等待文件播放任务结束超时: ");
    auto pending70 = stopAllFilePlaybackBeforeExit();
    co_await std::move(pending70);
    CORE_GUARD_OR_RETURN(self);
    if (const auto& stop = logic_.needs().stopOpenBridge) {
      auto pending71 = shell::awaitWithin(stop(), kCloseStepLimit);
      const auto stopped = co_await std::move(pending71);
      CORE_GUARD_OR_RETURN(self);
      warnUnless(stopped, "关闭文件播放器唤醒服务失败: ");
    }
    auto pending72 = shell::awaitWithin(logic_.library().persistPlaylistDurations(), kCloseStepLimit);
    const auto written = co_await std::move(pending72);
    CORE_GUARD_OR_RETURN(self);
    warnUnless(written, "刷新文件播放器配置失败: ");
    KQLog::info("文件播放器播放资源清理完成");
  } catch (const std::exception& error) {
    KQLog::warn(std::string("文件播放器关闭清理异常: ") + error.what() + "\n");
  }
  if (self) endProcess(0);
}

QCoro::Task<void> FilePlayerWindow::stopAllFilePlaybackBeforeExit() {
  const std::vector<int64_t> clients = logic_.playback().allClientPtrs();
  if (clients.empty()) co_return;
  struct Stop {
    int64_t client;
    shell::Within<player_binding::PlayerReply> outcome;
  };
  // All at once, each limited on its own.
  std::vector<QCoro::Task<shell::Within<player_binding::PlayerReply>>> stops;
  stops.reserve(clients.size());
  for (const int64_t client : clients) {
    stops.push_back(shell::awaitWithin(logic_.player().quitRecordPlay(client, std::nullopt), kQuitLimit));
  }
  auto self = core::guard(this);
  for (size_t i = 0; i < stops.size(); ++i) {
    const auto outcome = co_await std::move(stops[i]);
    CORE_GUARD_OR_RETURN(self);
    if (!outcome.ok()) {
      KQLog::warn("停止文件回放失败: client=" + std::to_string(clients[i]) + " error=" + outcome.error);
    }
  }
}

void FilePlayerWindow::disposeListeners() {
  if (listenersDisposed_) return;
  listenersDisposed_ = true;
  sizeTimer_.cancel();
  if (listening_ && qApp != nullptr) qApp->removeEventFilter(this);
  if (listening_) {
    if (shell::StartupWindow* window = logic_.needs().window) {
      window->preventClose([] {});  // the closing road has begun
    }
  }
  listening_ = false;
  openRequests_.cancel();
  playerEvents_.reset();
  logic_.library().dispose();
  logic_.history().dispose();
  logic_.events().dispose();
}

}  // namespace file_player
