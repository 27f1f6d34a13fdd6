/*
 * Keeps one content widget that is thrown away and built anew from the controller's state, instead
 * of updating single buttons. The constructor listens to the state values and, where offered, to
 * the page shares; a change queues a rebuild, and changes that arrive before it runs share it.
 * Presses start controller operations or call the page-share hooks, and the row shows the outcome
 * once the state change comes back. Handlers that use the controller first check that both the row
 * and the controller still exist.
 */
#include "pages/app_video_preview/views/toolbar/live_toolbar_bottom.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

#include "core/coro.h"
#include "core/layout_swap.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/toolbar/live_extension_window_controls.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/pagination_controls.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/controls/video_ui_visibility_button.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using widgets::AppLayoutSwitcher;
using widgets::AppLayoutSwitcherOptions;
using widgets::ToolbarButtonLook;
using widgets::ToolbarIcon;
using widgets::ToolbarIconButton;
using widgets::plainToolbarLook;
namespace live_toolbar_bottom {

constexpr int kMaxBadgeCount = 99;

// The shared pages of the main window by layout; layout types outside 0..11 are left out.
std::map<LayoutMode, std::vector<int>> sharedPagesByMode(const PageShareSessionService& service) {
  std::map<LayoutMode, std::vector<int>> pages;
  for (const auto& [type, shared] : service.sharingPagesByLayout(0, PageShareSourceType::mainWindow, 0)) {
    if (type >= 0 && type < player_binding::kLayoutModeCount) pages[static_cast<LayoutMode>(type)] = shared;
  }
  return pages;
}

// 99 gives "99" and 100 gives "99+"; the literal has to change together with kMaxBadgeCount.
QString badgeText(int count) { return count > kMaxBadgeCount ? QStringLiteral("99+") : QString::number(count); }

// The row's own spacing is 0, so these fixed widgets set the distances, which differ from place to
// place (8 or 16).
QWidget* gap(int width, QWidget* parent) {
  auto* spacer = new QWidget(parent);
  spacer->setFixedWidth(width);
  return spacer;
}

}  // namespace live_toolbar_bottom

using namespace live_toolbar_bottom;

// logic_ is a plain reference and cannot tell when the controller is gone; alive_ becomes null
// then, so it is tested before logic_ is used later on.
LiveToolbarBottom::LiveToolbarBottom(AppVideoPreviewLogic& logic, bool enablePageShare, QWidget* parent)
    : QWidget(parent), logic_(logic), alive_(&logic), enablePageShare_(enablePageShare) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto& state = logic_.state();
  state.currentLayoutMode.listen(this, [this](const auto&) { scheduleRebuild(); });
  state.currentPage.listen(this, [this](const auto&) { scheduleRebuild(); });
  state.currentSynthesizedTextureId.listen(this, [this](const auto&) { scheduleRebuild(); });
  state.performanceModeShowSubWidgets.listen(this, [this](const auto&) { scheduleRebuild(); });
  // Without page share or its hooks there is nothing to follow, and shares_ stays empty.
  if (enablePageShare_ && logic_.services().pageShareHooks) {
    shares_ = logic_.services().pageShareHooks->listenPageShares([this] { scheduleRebuild(); });
  }
  widgets::followTheme(this);
  // Called directly, not queued, so the row has its content as soon as the constructor returns.
  // There is no old content yet, and the swap gets a null one.
  rebuild();
}

// A layout change that also sets the page and the texture id calls this three times but builds the
// row once. The queued call has this widget as its context, so Qt drops it if the widget is
// deleted first.
void LiveToolbarBottom::scheduleRebuild() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  // A press that changes the state must not delete its own button while it runs.
  QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void LiveToolbarBottom::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Tooltips are translated when a button is built, so a new language appears only in a newly
  // built row.
  if (event->type() == QEvent::LanguageChange) scheduleRebuild();
}

void LiveToolbarBottom::rebuild() {
  // Cleared before any work and before the early return, so a change that arrives during the build
  // queues another one.
  rebuildPending_ = false;
  if (!alive_) return;
  // Runs from the event loop (or the constructor), never inside one of its own presses.
  QWidget* old = content_;
  // The new content is complete before the old one goes; content_ already points to it while old
  // keeps the previous widget for the swap.
  auto* content = new QWidget(this);
  content_ = content;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(0);
  auto& state = logic_.state();
  const auto& services = logic_.services();
  const LayoutMode layout = state.currentLayoutMode.value();

  AppLayoutSwitcherOptions switcher;
  switcher.currentMode = layout;
  // Handlers may run after the row or the controller is gone. Through self they test the row first
  // and then its alive_, since reading alive_ needs a living row.
  QPointer<LiveToolbarBottom> self = this;
  switcher.onLayoutChanged = [self](LayoutMode mode) {
    if (self && self->alive_) core::launch(self->logic_.lift().handleLayoutChange(mode), "live layout switch");
  };
  // Read whether or not enablePageShare_ is set: the flag governs the share buttons, not the
  // switcher's marks, so the service must exist in both cases.
  switcher.sharedPagesByMode = sharedPagesByMode(*services.pageShare);
  auto* layouts = new AppLayoutSwitcher(std::move(switcher), content);
  layouts->setObjectName("layoutSwitcher");
  row->addWidget(layouts);
  row->addWidget(gap(16, content));

  auto* subWindow = new ToolbarIconButton(iconPainter(ToolbarIcon::brightnessSettings), QSize(25, 25), 20,
                                          plainToolbarLook(), content);
  subWindow->setObjectName("subRenderWindow");
  subWindow->setToolTip(shell::trKey("开启子渲染窗口"));
  auto hooks = services.pageShareHooks;
  connect(subWindow, &QAbstractButton::clicked, content, [hooks] { hooks->openNewWindowByCommand(); });
  row->addWidget(subWindow);
  const shell::AppThemeData theme = widgets::currentTheme();
  auto* help = new QLabel(content);
  help->setObjectName("subRenderWindowHelp");
  help->setFixedSize(22, 25);
  help->setAlignment(Qt::AlignCenter);
  const QColor iconColour = widgets::withOpacity(widgets::colourOf(theme.onSurface), 0.72);
  // The label holds a finished pixmap, drawn for the colour and pixel ratio at build time.
  help->setPixmap(toolbarIcon(ToolbarIcon::helpOutline, iconColour, 16, devicePixelRatioF()));
  help->setToolTip(shell::trKey("子渲染窗口基于当前布局创建独立画面显示窗口，可用于投屏或多显示器查看；") +
                   shell::trKey("它不会增加直播格子容量，直播、布局和翻页仍由当前窗口控制，关闭当前窗口时会一并关闭。"));
  row->addWidget(help);

  // The gaps belong to this block, so leaving the controls out leaves no double space behind.
  if (enablePageShare_) {
    row->addWidget(gap(8, content));
    row->addWidget(buildPageShareControls(content));
    row->addWidget(gap(16, content));
  }

  // The handler passes on the value the button was drawn with. It stays current because a change
  // of this flag rebuilds the row.
  const bool showVideoUi = state.performanceModeShowSubWidgets.value();
  auto* visibility = new widgets::VideoUiVisibilityButton(showVideoUi, [self, showVideoUi] {
    if (self && self->alive_) core::launch(self->logic_.lift().toggleVideoUiVisibility(showVideoUi), "live video UI");
  }, content);
  visibility->setObjectName("videoUiVisibility");
  row->addWidget(visibility);
  row->addWidget(gap(16, content));
  // These controls refill themselves when the extension windows change, without a rebuild of the
  // whole row.
  row->addWidget(buildLiveExtensionWindowControls(*services.extensions, content));

  // This stretch and the one after the page selector share the free width, so the selector sits
  // midway between the left and right groups.
  row->addStretch();
  // Before a layout manager exists the selector counts one page.
  const int pages = state.videoLayoutManager ? state.videoLayoutManager->getTotalPages() : 1;
  // The layout goes in as an index and comes back with the page, so a page turn applies to the
  // layout this row was built for.
  row->addWidget(widgets::buildPaginationControls(pages, state.currentPage.value(), player_binding::indexOf(layout), theme,
                                         [self](int page, int layoutIndex) {
                                           if (!self || !self->alive_) return;
                                           core::launch(self->logic_.lift().updatePlayerPage(page, static_cast<LayoutMode>(layoutIndex)),
                                                        "live page turn");
                                         },
                                         content));
  row->addStretch();

  row->addWidget(buildFullscreenButton(content));
  row->addWidget(gap(8, content));
  auto* save = new ToolbarIconButton(iconPainter(ToolbarIcon::saveOutline), QSize(32, 32), 20, plainToolbarLook(), content);
  save->setObjectName("savePositions");
  save->setToolTip(shell::trKey("保存当前画面布局"));
  connect(save, &QAbstractButton::clicked, content, [self] {
    if (self && self->alive_) self->logic_.lift().savePositions();
  });
  row->addWidget(save);

  // In one step: a row that showed only on the next turn left the toolbar without this
  // row for that turn, and the row above it lower, where a press reached the grid.
  core::swapIntoLayout(*static_cast<QBoxLayout*>(QWidget::layout()), old, content, core::OldWidget::deleteNow);
}

// Takes a snapshot of the sharing state and the count; both stay right because the listener kept
// in shares_ queues a rebuild when shares change.
QWidget* LiveToolbarBottom::buildPageShareControls(QWidget* parent) {
  const auto& hooks = logic_.services().pageShareHooks;
  const shell::AppThemeData theme = widgets::currentTheme();
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  const bool sharing = hooks->isCurrentPageSharing();
  ToolbarButtonLook look = plainToolbarLook();
  if (sharing) {
    // The foreground has to be set first, as the background is a faint tint of it.
    look.foreground = widgets::colourOf(theme.primary);
    look.background = widgets::withOpacity(look.foreground, 0.14);
  }
  auto* share = new ToolbarIconButton(iconPainter(sharing ? ToolbarIcon::screenShare : ToolbarIcon::screenShareOutline),
                                      QSize(32, 32), 20, look, box);
  share->setObjectName("shareCurrentPage");
  share->setToolTip(shell::trKey(sharing ? shell::trNoop("当前页分享中") : shell::trNoop("分享当前页")));
  connect(share, &QAbstractButton::clicked, box, [hooks] { hooks->createCurrentPageShare(); });
  row->addWidget(share);
  auto* manage = new ToolbarIconButton(iconPainter(ToolbarIcon::castConnected), QSize(40, 40), 20, plainToolbarLook(), box);
  manage->setObjectName("pageShareManagement");
  manage->setToolTip(shell::trKey("分享管理"));
  // No share means no badge. There is never an old badge to clear, since the button is new in each
  // build.
  if (const int count = hooks->activePageShareCount(); count > 0) {
    manage->setBadge(badgeText(count), widgets::colourOf(theme.onError), widgets::colourOf(theme.error));
  }
  connect(manage, &QAbstractButton::clicked, box, [hooks] { hooks->openPageShareManagement(); });
  row->addWidget(manage);
  return box;
}

// The button starts without a click handler, so a press does nothing until the queued call has
// swapped the loading text for the real tooltip and connected it. If a rebuild deletes the button
// before that, Qt drops the call.
QWidget* LiveToolbarBottom::buildFullscreenButton(QWidget* parent) {
  auto* button = new ToolbarIconButton(iconPainter(ToolbarIcon::fullscreen), QSize(32, 32), 20, plainToolbarLook(), parent);
  button->setObjectName("fullscreen");
  button->setToolTip(shell::trKey("正在加载显示器信息..."));
  // Reading the displays ends the loading state; the list itself is not used.
  QPointer<ToolbarIconButton> loading = button;
  QPointer<LiveToolbarBottom> self = this;
  QMetaObject::invokeMethod(button, [loading, self] {
    (void)QGuiApplication::screens();
    if (!loading || !self) return;
    loading->setToolTip(shell::trKey("全屏显示"));
    connect(loading, &QAbstractButton::clicked, loading, [self] {
      if (!self || !self->alive_) return;
      // Layout and texture are read at the press, not when the button was built, so full screen
      // opens with the values of that moment.
      auto& state = self->logic_.state();
      core::launch(self->logic_.lift().enterFullscreen(0, player_binding::indexOf(state.currentLayoutMode.value()),
                                                state.currentSynthesizedTextureId.value(), std::nullopt),
                   "live full screen");
    });
  }, Qt::QueuedConnection);
  return button;
}

QWidget* buildLiveToolbarBottom(AppVideoPreviewLogic& logic, QWidget* parent) {
  return new LiveToolbarBottom(logic, shell::AppGlobal::brandConfig().enablePageShare, parent);
}

// Takes the caller's flag as it is and does not consult the brand configuration.
QWidget* buildLiveToolbarBottom(AppVideoPreviewLogic& logic, bool enablePageShare, QWidget* parent) {
  return new LiveToolbarBottom(logic, enablePageShare, parent);
}

}  // namespace pages
