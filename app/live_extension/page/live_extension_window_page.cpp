#include "live_extension/page/live_extension_window_page.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "core/coro.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "engine/texture_view.h"
#include "live_extension/drag/cross_window_drag_service.h"
#include "live_extension/page/extension_page_share.h"
#include "live_extension/page/extension_window_views.h"
#include "live_extension/service/live_extension_window_service.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"
#include "pages/app_video_preview/standins/page_share_dialogs.h"
#include "pages/services/texture_source.h"
#include "player_binding/app_player_desktop.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/root_view.h"
#include "shell/startup/window_metrics.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/message_dialog/saved_position_conflict_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace live_extension {
namespace {

// The page's own top-level window.
class TopLevelWindow final : public ExtensionWindowControl {
 public:
  explicit TopLevelWindow(QWidget* page) : page_(page) {}
  void setTitle(const QString& title) override { page_->window()->setWindowTitle(title); }
  void showNormalAndRaise() override {
    QWidget* window = page_->window();
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
  }
  bool isAlwaysOnTop() const override { return page_->window()->windowFlags() & Qt::WindowStaysOnTopHint; }
  void setAlwaysOnTop(bool on) override {
    QWidget* window = page_->window();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->show();
  }
  void focus() override {
    page_->window()->activateWindow();
    page_->window()->raise();
  }
  bool isFullScreen() const override { return page_->window()->isFullScreen(); }
  void setFullScreen(bool on) override {
    QWidget* window = page_->window();
    if (on) {
      window->showFullScreen();
    } else {
      window->showNormal();
    }
  }

 private:
  QWidget* page_;
};

const char* conflictActionName(widgets::LiveSavedPositionConflictAction action) {
  switch (action) {
    case widgets::LiveSavedPositionConflictAction::automatic:
      return "automatic";
    case widgets::LiveSavedPositionConflictAction::occupy:
      return "occupy";
    case widgets::LiveSavedPositionConflictAction::cancel:
      break;
  }
  return "cancel";
}

LiveExtensionWindowService* service() {
  return dynamic_cast<LiveExtensionWindowService*>(core::Locator::global().tryFind<pages::LiveExtensionWindowService>());
}

}  // namespace

LiveExtensionWindowPage::LiveExtensionWindowPage(int windowId, QWidget* parent)
    : QWidget(parent), window_(std::make_unique<TopLevelWindow>(this)) {
  setObjectName("liveExtensionWindowPage");
  ExtensionPageNeeds needs;
  LiveExtensionWindowService* windows = service();
  needs.bridge = windows ? &windows->childBridge() : nullptr;
  needs.window = window_.get();
  needs.snack = [](const QString& text) { widgets::showGetSnackBar(text); };
  needs.closeProcess = [] { shell::endProcess(0); };
  needs.connectScene = [this](QString pipe, int64_t texture) { return connectScene(std::move(pipe), texture); };
  needs.videoSurface = [this] { return videoSurface(); };
  needs.confirmClose = [this] { return confirmClose(); };
  needs.saveWindowSize = [this] { saveWindowSize(); };
  needs.askSavedPositionConflict = [this]() -> QCoro::Task<std::pair<std::string, bool>> {
    auto asking = widgets::showLiveSavedPositionConflictDialog(this);
    const widgets::LiveSavedPositionConflictResult answer = co_await std::move(asking);
    co_return std::pair<std::string, bool>{conflictActionName(answer.action), answer.remember};
  };
  state_ = std::make_unique<LiveExtensionWindowPageState>(windowId, std::move(needs));
  drops_ = std::make_unique<CrossWindowDropRegistration>(*WindowsCrossWindowDragService::instance(), *state_);

  // The normal view (the surface over the two toolbars) or the full-screen view.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  views_ = new QStackedWidget(this);
  column->addWidget(views_);
  ExtensionNormalViewNeeds viewNeeds;
  viewNeeds.textures = pages::appTextureSource();
  viewNeeds.toolbar.snack = [](const QString& text) { widgets::showGetSnackBar(text); };
  viewNeeds.toolbar.enablePageShare = shell::AppGlobal::brandConfig().enablePageShare;
  viewNeeds.toolbar.pageCount = [this] { return grid_ ? grid_->grid()->getTotalPages() : 1; };
  viewNeeds.toolbar.createPageShare = [this] { createPageShare(); };
  normal_ = new ExtensionNormalView(*state_, std::move(viewNeeds), views_);
  fullscreen_ = new ExtensionFullscreenView(*state_, pages::appTextureSource(), views_);
  views_->addWidget(normal_);
  views_->addWidget(fullscreen_);
  grid_ = std::make_unique<LiveExtensionGridBinding>(*state_, pages::appTextureSource(), normal_->surface());
  // A held PTZ pad suspends the grid's cell drags until it is let go.
  normal_->setGrid(grid_->grid(), [this](bool held) {
    if (grid_) grid_->grid()->enableDragDrop.set(!held);
  });
  state_->isWindowFullscreen.listen(this, [this](bool full) {
    if (views_) views_->setCurrentWidget(full ? static_cast<QWidget*>(fullscreen_) : normal_);
  });

  // Escape anywhere in the window leaves full screen.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { (void)state_->handleKeyEvent(Qt::Key_Escape, true); });

  QPointer<LiveExtensionWindowPage> self = this;
  pipEvents_ = player_binding::subscribePlayerEvents(player_binding::kPipEvents, [self](const engine::EncodableValue& event) {
    if (self) self->onPipEvent(event);
  });
  QMetaObject::invokeMethod(this, [self] {
    if (self && self->state_->closing() == false) core::launch(self->state_->startControlBridge(), "live extension bridge");
  }, Qt::QueuedConnection);
}

LiveExtensionWindowPage::~LiveExtensionWindowPage() {
  // The grid and the views before the state they read.
  grid_.reset();
  delete std::exchange(views_, nullptr);
  normal_ = nullptr;
  fullscreen_ = nullptr;
}

video_grid::VideoLayoutManager* LiveExtensionWindowPage::grid() const { return grid_->grid(); }

int64_t LiveExtensionWindowPage::shownTexture() const {
  const engine::TextureView* background = grid_->grid()->pageBackground();
  return background ? background->textureId() : 0;
}

QCoro::Task<void> LiveExtensionWindowPage::connectScene(QString pipeName, int64_t sceneTextureId) {
  QPointer<LiveExtensionWindowPage> self = this;
  const QString title = shell::trKey("直播扩展窗口") + QStringLiteral(" %1").arg(state_->windowId());
  const std::string arguments =
      Json{{"pipName", pipeName.toStdString()}, {"title", title.toStdString()}, {"fromSceneTextureId", sceneTextureId}}.dump();
  auto asking = player_binding::AppPlayerDesktop::instance().createIpcClient(arguments);
  const player_binding::PlayerReply reply = co_await asking;
  if (!self) co_return;
  if (!player_binding::isTrue(reply))
    KQLog::error("直播扩展窗口切换合成场景失败: render pipe client initialization failed pipe=" + pipeName.toStdString() +
                 " texture=" + std::to_string(sceneTextureId));
}

void LiveExtensionWindowPage::onPipEvent(const engine::EncodableValue& event) {
  if (const std::string* text = event.GetIf<std::string>()) state_->onPipEvent(*text);
}



std::optional<QRectF> LiveExtensionWindowPage::videoSurface() const {
  if (!views_) return std::nullopt;
  const QWidget* surface = state_->isWindowFullscreen.value() ? fullscreen_->surface() : normal_->surface();
  if (!surface || !surface->isVisible() || surface->width() <= 0 || surface->height() <= 0) return std::nullopt;
  return QRectF(QPointF(surface->mapTo(window(), QPoint(0, 0))), QSizeF(surface->size()));
}

void LiveExtensionWindowPage::createPageShare() {
  static pages::NoPageShareDialogs none;
  pages::PageShareDialogs* dialogs = core::Locator::global().tryFind<pages::PageShareDialogs>();
  core::launch(createExtensionPageShare(*state_, this, dialogs ? *dialogs : none,
                                        [](const QString& text) { widgets::showGetSnackBar(text); }),
               "live extension page share");
}

void LiveExtensionWindowPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWidget* top = window(); top != watchedWindow_.data()) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
  }
}

bool LiveExtensionWindowPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_.data()) {
    if (event->type() == QEvent::Close && !state_->closing()) {
      event->ignore();
      state_->onWindowClose();
      return true;
    }
    if (event->type() == QEvent::Resize) state_->onWindowResized();
    if (event->type() == QEvent::WindowStateChange) {
      const bool full = watchedWindow_->isFullScreen();
      if (full && !state_->isWindowFullscreen.value()) state_->onWindowEnterFullScreen();
      if (!full && state_->isWindowFullscreen.value()) state_->onWindowLeaveFullScreen();
    }
  }
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> LiveExtensionWindowPage::confirmClose() {
  QPointer<LiveExtensionWindowPage> self = this;
  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("提示");
  spec.message = shell::trKey("关闭此窗口将停止当前窗口的全部直播，并关闭由此窗口开启的子渲染窗口，是否继续？");
  spec.actions = {{shell::trKey("取消"), {}}, {shell::trKey("关闭"), {}}};
  spec.closesOutside = false;
  auto asking = widgets::showAlertDialog(this, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  co_return self && answer == 1;
}

void LiveExtensionWindowPage::saveWindowSize() {
  const QWidget* top = window();
  if (!top || top->isFullScreen() || top->isMaximized()) return;
  if (!shell::writeStoredWindowSize(shell::AppStores::settingsBox(), shell::kLiveExtensionSizeKey, top->size()))
    KQLog::warn("保存直播扩展窗口尺寸失败: " + std::to_string(top->width()) + "x" + std::to_string(top->height()));
}

void registerLiveExtensionWindowPage() {
  shell::setHomePage(QStringLiteral("LiveExtensionWindowPage"), [] {
    LiveExtensionWindowService* windows = service();
    const int id = windows && windows->childBridge().launchArgs() ? windows->childBridge().launchArgs()->windowId : 0;
    return new LiveExtensionWindowPage(id);
  });
}

}  // namespace live_extension
