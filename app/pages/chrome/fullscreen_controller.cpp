#include "pages/chrome/fullscreen_controller.h"

#include <QWidget>
#include <exception>

#include "core/coro.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "pages/services/main_window_services.h"
#include "translations/tr.h"

namespace pages {
namespace {

// Shown translated; an error's own text follows as it came.
void snack(const QString& text) { (void)core::Snack::show(text, shell::trKey("提示")); }

}  // namespace

FullscreenController::FullscreenController(QWidget* window) : window_(window) {}

FullscreenController* FullscreenController::registered() { return core::tryFind<FullscreenController>(); }

FullscreenController& FullscreenController::to() {
  if (FullscreenController* found = registered()) return *found;
  return core::Locator::global().put<FullscreenController>(std::make_shared<FullscreenController>(), {}, true);
}

QWidget* FullscreenController::window() const {
  if (window_) return window_;
  core::Navigator* root = core::Navigator::root();
  return root ? root->window() : nullptr;
}

void FullscreenController::setWindowFullScreen(bool on) {
  QWidget* target = window();
  if (!target) return;
  if (on)
    target->showFullScreen();
  else if (target->isFullScreen())
    target->showNormal();
}

QCoro::Task<void> FullscreenController::enterFullscreen(int playMode, int layoutCode, std::optional<int64_t> providerTxid,
                                                        std::optional<int64_t> providerFromScene) {
  auto self = core::guard(this);
  // A second entry would leave the scene rendered for the first one registered in the
  // player: leave (and unregister it) first.
  if (isFullscreen.value()) {
    co_await exitFullscreen();
    CORE_GUARD_OR_RETURN(self);
  }
  singleProviderFromChildTextureId = providerTxid && *providerTxid >= 1 ? *providerTxid : -1;
  providerFromSceneTextureId = providerFromScene && *providerFromScene >= 1 ? *providerFromScene : -1;
  exitFullscreenCtlCallback = nullptr;
  try {
    int64_t texture = providerFromSceneTextureId;
    if (providerFromSceneTextureId < 1) {
      auto render = MainWindowServices::instance().player->renderScene(playMode, layoutCode, singleProviderFromChildTextureId);
      texture = co_await std::move(render);
      CORE_GUARD_OR_RETURN(self);
    }
    if (texture < 1) {
      setWindowFullScreen(false);
      snack(shell::trKey("全屏渲染失败"));
      co_return;
    }
    setWindowFullScreen(true);
    textureId.set(texture);
    isFullscreen.set(true);
    showControls.set(true);
  } catch (const std::exception& error) {
    if (!self) co_return;
    setWindowFullScreen(false);
    snack(shell::trKey("进入全屏模式失败: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<void> FullscreenController::exitFullscreen() {
  if (!isFullscreen.value()) co_return;
  auto self = core::guard(this);
  try {
    const int64_t shown = textureId.value();
    textureId.set(-1);
    isFullscreen.set(false);
    if (exitFullscreenCtlCallback) exitFullscreenCtlCallback(false, -1);
    setWindowFullScreen(false);
    if (shown > 0 && providerFromSceneTextureId < 0) {
      auto unregister = MainWindowServices::instance().player->unregisterScene(shown, singleProviderFromChildTextureId);
      co_await std::move(unregister);
      CORE_GUARD_OR_RETURN(self);
    }
    singleProviderFromChildTextureId = -1;
    providerFromSceneTextureId = -1;
  } catch (const std::exception& error) {
    if (self) snack(shell::trKey("退出全屏模式失败: ") + QString::fromUtf8(error.what()));
  }
}

void FullscreenController::onClose() {
  if (isFullscreen.value()) core::launch(exitFullscreen(), "exit full screen");
  core::Controller::onClose();
}

}  // namespace pages
