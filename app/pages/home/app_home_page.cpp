/*
 * Builds the home page as two stacked layers, the framed normal page and the full-screen view,
 * with the tab pages in an inner stack. Two values drive it: barCurrentIndex chooses the tab page
 * and isFullscreen the layer. The page does not set the index itself; a click on the strip goes to
 * the controller and comes back here as a change of that value. A tab's page is fetched when it is
 * first shown, stays in the stack and fades in when it replaces another.
 */
#include "pages/home/app_home_page.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "pages/app_add_device/app_add_device_config.h"
#include "pages/app_cloud_play/app_cloud_play_config.h"
#include "pages/app_device_manage/app_device_manage_config.h"
#include "pages/app_loca_play/app_loca_play_config.h"
#include "pages/app_video_preview/app_video_preview_config.h"
#include "pages/chrome/custom_title_bar.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/fullscreen_view.h"
#include "pages/chrome/resizable_window.h"
#include "pages/home/bottom_bar.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_pages.h"
#include "translations/app_translation_service.h"

namespace pages {

namespace {

// The tab pages' cached routes, held for the process as the pages' configurations do:
// a tab keeps its controllers when the home page is built again.
core::CachedPageRoute& tabRoute(int index) {
  static std::array<std::unique_ptr<core::CachedPageRoute>, kHomeTabCount> routes;
  auto& slot = routes[size_t(index)];
  if (!slot) {
    const QString route = QString::fromLatin1(AppHomePage::kTabRoutes[size_t(index)]);
    slot = std::make_unique<core::CachedPageRoute>([route] {
      const core::RouteEntry* entry = core::findRoute(shell::AppPages::pages(), route);
      return entry ? *entry : core::RouteEntry{route, {}, {}, true};
    });
  }
  return *slot;
}

}  // namespace

AppHomePage::AppHomePage(QWidget* parent) : GetPageView(parent) {
  can_back_ = false;
  can_blank_ = true;
}

AppHomePage::~AppHomePage() = default;

QWidget* AppHomePage::buildLayout() {
  AppHomeLogic& logic = controller();
  FullscreenController& fullscreen = FullscreenController::to();

  frame_ = new QStackedWidget;
  auto* normal = new QWidget;
  auto* column = new QVBoxLayout(normal);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Kept as a function so that a language change translates the name anew; a stored string would
  // stay in the first language.
  const auto title = [] {
    return QString::fromStdString(
        shell::AppTranslationService::translate(shell::AppGlobal::ensurePackageInfo().appName));
  };
  auto* titleBar = new CustomTitleBar(title(), QColor(128, 128, 128, 51));
  titleBar->setFixedHeight(kTitleBarHeight);
  if (auto* label = titleBar->findChild<QLabel*>(QStringLiteral("title")))
    core::followLanguage(label, [label, title] { label->setText(title()); });
  column->addWidget(titleBar);
  column->addWidget(new BottomBar);
  tabs_ = new QStackedWidget;
  tabs_->setObjectName(QStringLiteral("homeTabs"));
  column->addWidget(tabs_, 1);
  // The order counts: the normal page must be index 0 and the full-screen view index 1, as the
  // setCurrentIndex calls below expect.
  frame_->addWidget(new ResizableWindow(normal));
  frame_->addWidget(new FullscreenView(fullscreen));

  // Shown by hand before listening, since the controller may already stand on a tab other than 0
  // when this page is built.
  showTab(logic.state().barCurrentIndex.value());
  index_ = logic.state().barCurrentIndex.listen([this](const int& index) { showTab(index); });
  frame_->setCurrentIndex(fullscreen.isFullscreen.value() ? 1 : 0);
  fullscreen_ = fullscreen.isFullscreen.listen([this](const bool& on) {
    frame_->setCurrentIndex(on ? 1 : 0);
    // Moves the keyboard focus off the page that was just hidden, so key presses go to the
    // full-screen view.
    if (on) frame_->currentWidget()->setFocus();
  });
  return frame_;
}

QWidget* AppHomePage::currentTabPage() const { return tabs_ ? tabs_->currentWidget() : nullptr; }

void AppHomePage::showTab(int index) {
  if (index < 0 || index >= kHomeTabCount) return;
  // The live, device-management, both playback and add-device tabs are the pages their
  // configurations keep (so that their dispose reaches them).
  QWidget* page = index == kLiveTab           ? AppVideoPreviewConfig::getWidget()
                  : index == kDeviceManageTab ? AppDeviceManageConfig::getWidget()
                  : index == kCloudPlayTab    ? AppCloudPlayConfig::getWidget()
                  : index == kLocalPlayTab    ? AppLocalPlayConfig::getWidget()
                  : index == kAddDeviceTab    ? AppAddDeviceConfig::getWidget()
                                              : tabRoute(index).getWidget();
  if (!page) return;
  // Pages are cached, so one shown before is already in the stack. The first page added to an
  // empty QStackedWidget becomes current by itself; the next check then returns, and that page
  // appears without a fade.
  if (tabs_->indexOf(page) < 0) tabs_->addWidget(page);
  if (tabs_->currentWidget() == page) return;
  tabs_->setCurrentWidget(page);
  fadeIn(page);
}

// Raises the page's opacity from 0 in steps of 20 ms: the 14th tick sets 280/300, about 0.93, and
// the 15th reaches 300 and removes the effect. A running fade is cancelled first because fade_
// holds one timer for all pages.
void AppHomePage::fadeIn(QWidget* page) {
  fade_.cancel();
  auto* effect = new QGraphicsOpacityEffect(page);
  effect->setOpacity(0);
  page->setGraphicsEffect(effect);
  // Shared because a lambda's own captured copies are const while it runs. It adds up ticks, not
  // real time, so late ticks make the fade longer.
  auto step = std::make_shared<std::chrono::milliseconds>(0);
  fade_ = core::Clock::instance().repeating(kFadeFrame, page, [this, page, step] {
    *step += kFadeFrame;
    if (*step >= kFade) {
      fade_.cancel();
      page->setGraphicsEffect(nullptr);
      return;
    }
    // The page owns its effect and deletes it when another is set, so it is looked up at every
    // tick rather than kept as a pointer.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect())) effect->setOpacity(double(step->count()) / double(kFade.count()));
  });
}

}  // namespace pages
