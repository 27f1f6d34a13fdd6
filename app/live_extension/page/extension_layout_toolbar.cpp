#include "live_extension/page/extension_layout_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolTip>
#include <utility>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "live_extension/page/extension_toolbar_parts.h"
#include "live_extension/page/extension_transport_indicator.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "translations/tr.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/controls/video_ui_visibility_button.h"
#include "widgets/device_list/views/view_assets.h"

namespace live_extension {

using widgets::ToolbarIcon;

namespace {

QWidget* gap(int width, QWidget* parent) {
  auto* spacer = new QWidget(parent);
  spacer->setFixedWidth(width);
  return spacer;
}

// The shared pages by layout index (0..11, checked when the snapshot was read) as the
// switcher's layouts.
std::map<widgets::LayoutMode, std::vector<int>> sharedPagesByMode(const std::map<int, std::vector<int>>& byLayout) {
  std::map<widgets::LayoutMode, std::vector<int>> pages;
  for (const auto& [layout, shared] : byLayout) {
    if (layout >= 0 && layout < player_binding::kLayoutModeCount) pages[static_cast<widgets::LayoutMode>(layout)] = shared;
  }
  return pages;
}

widgets::LayoutMode layoutModeOf(int layoutType) {
  return layoutType >= 0 && layoutType < player_binding::kLayoutModeCount ? static_cast<widgets::LayoutMode>(layoutType)
                                                                          : widgets::LayoutMode::grid8x8;
}

}  // namespace

QString extensionPageCounterText(int page, int pageCount) {
  return QString::number(page + 1) + QStringLiteral(" / ") + QString::number(pageCount);
}

DelayedHelpSign::DelayedHelpSign(QString text, QWidget* parent) : QLabel(parent), text_(std::move(text)) {
  setObjectName("subRenderWindowHelp");
  setFixedSize(28, 36);
  setAlignment(Qt::AlignCenter);
  const QColor colour = widgets::withOpacity(widgets::colourOf(widgets::currentTheme().onSurface), 0.72);
  setPixmap(widgets::toolbarIcon(ToolbarIcon::helpOutline, colour, 17, devicePixelRatioF()));
}

bool DelayedHelpSign::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      timer_ = core::Clock::instance().singleShot(kDelay, this, [this] {
        QToolTip::showText(mapToGlobal(rect().center()), text_, this, rect(), kShownMs);
      });
      break;
    case QEvent::Leave:
      timer_.cancel();
      QToolTip::hideText();
      break;
    case QEvent::ToolTip:
      return true;  // only the delayed tooltip
    default:
      break;
  }
  return QLabel::event(event);
}

ExtensionLayoutToolbar::ExtensionLayoutToolbar(LiveExtensionWindowPageState& state, ExtensionLayoutToolbarNeeds needs,
                                               QWidget* parent)
    : QWidget(parent), state_(state), needs_(std::move(needs)) {
  setObjectName("extensionLayoutToolbar");
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  const auto again = [this](const auto&) { scheduleRebuild(); };
  state_.layoutType.listen(this, again);
  state_.currentPage.listen(this, again);
  state_.sharedPagesByLayout.listen(this, again);
  state_.currentPageSharing.listen(this, again);
  state_.showSubWidgets.listen(this, again);
  state_.textureTransport.listen(this, again);
  state_.textureIds.listen(this, again);
  widgets::rebuildOnThemeChange(this, [this] { scheduleRebuild(); });
  core::followLanguage(this, [this] { scheduleRebuild(); });
  rebuild();
}

void ExtensionLayoutToolbar::scheduleRebuild() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  // A press that changes the state must not delete its own button while it runs; the
  // grid also takes the new layout before the page count is read.
  QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

QString ExtensionLayoutToolbar::pageCounterText() const {
  const auto* counter = content_ ? content_->findChild<QLabel*>("extensionPageCounter") : nullptr;
  return counter ? counter->text() : QString();
}

void ExtensionLayoutToolbar::rebuild() {
  rebuildPending_ = false;
  QWidget* fresh = buildRow();
  // In one step, so that the toolbar never shows without its row.
  core::swapIntoLayout(*static_cast<QBoxLayout*>(layout()), std::exchange(content_, fresh), fresh,
                       core::OldWidget::deleteNow);
}

QWidget* ExtensionLayoutToolbar::buildRow() {
  auto* content = new QWidget(this);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(0);
  const shell::AppThemeData theme = widgets::currentTheme();
  auto* page = &state_;

  widgets::AppLayoutSwitcherOptions switcher;
  switcher.currentMode = layoutModeOf(state_.layoutType.value());
  switcher.sharedPagesByMode = sharedPagesByMode(state_.sharedPagesByLayout.value());
  switcher.onLayoutChanged = [page](widgets::LayoutMode mode) {
    core::launch(page->changeLayout(player_binding::indexOf(mode)), "live extension layout");
  };
  auto* layouts = new widgets::AppLayoutSwitcher(std::move(switcher), content);
  layouts->setObjectName("extensionLayoutSwitcher");
  for (const auto& look : widgets::kLayoutModeLooks) {
    if (auto* button = layouts->buttonFor(look.mode))
      button->setObjectName(QStringLiteral("extensionLayout%1").arg(player_binding::indexOf(look.mode)));
  }
  row->addWidget(layouts);
  row->addWidget(gap(16, content));

  auto* subWindow = extensionToolbarButton(ToolbarIcon::brightnessSettings, shell::trKey("开启子渲染窗口"), [page] {
    core::launch(page->openSubWindow(), "live extension sub window");
  }, false, content);
  subWindow->setObjectName("extensionOpenSubWindow");
  row->addWidget(subWindow);
  row->addWidget(new DelayedHelpSign(
      shell::trKey("子渲染窗口基于当前布局创建独立画面显示窗口，可用于投屏或多显示器查看；") +
          shell::trKey("它不会增加直播格子容量，直播、布局和翻页仍由当前窗口控制，关闭当前窗口时会一并关闭。"),
      content));

  if (needs_.enablePageShare) {
    row->addWidget(gap(8, content));
    const bool sharing = state_.currentPageSharing.value();
    widgets::ToolbarButtonLook look = widgets::plainToolbarLook();
    if (sharing) {
      look.foreground = widgets::colourOf(theme.primary);
      look.background = widgets::withOpacity(look.foreground, 0.14);
    }
    auto* share = new widgets::ToolbarIconButton(
        widgets::iconPainter(sharing ? ToolbarIcon::screenShare : ToolbarIcon::screenShareOutline), QSize(32, 32), 20,
        look, content);
    share->setObjectName("extensionShareCurrentPage");
    share->setToolTip(shell::trKey(sharing ? shell::trNoop("当前页分享中") : shell::trNoop("分享当前页")));
    connect(share, &QAbstractButton::clicked, content, [create = needs_.createPageShare] {
      if (create) create();
    });
    row->addWidget(share);
    row->addWidget(gap(16, content));
  } else {
    row->addWidget(gap(8, content));
  }

  const bool showVideoUi = state_.showSubWidgets.value();
  auto* visibility = new widgets::VideoUiVisibilityButton(showVideoUi, [page, showVideoUi] {
    page->showSubWidgets.set(!showVideoUi);
  }, content);
  visibility->setObjectName("extensionVideoUiVisibility");
  row->addWidget(visibility);

  row->addStretch();
  const int current = state_.currentPage.value();
  const int pages = needs_.pageCount ? needs_.pageCount() : 1;
  auto* previous = extensionToolbarButton(ToolbarIcon::chevronLeft, shell::trKey("上一页"), [page, current] {
    core::launch(page->changePage(current - 1), "live extension page");
  }, false, content);
  previous->setObjectName("extensionPreviousPage");
  previous->setEnabled(current >= 1);
  auto* counter = new QLabel(extensionPageCounterText(current, pages), content);
  counter->setObjectName("extensionPageCounter");
  counter->setAlignment(Qt::AlignCenter);
  counter->setMinimumWidth(56);
  auto* next = extensionToolbarButton(ToolbarIcon::chevronRight, shell::trKey("下一页"), [page, current] {
    core::launch(page->changePage(current + 1), "live extension page");
  }, false, content);
  next->setObjectName("extensionNextPage");
  next->setEnabled(current + 1 < pages);
  row->addWidget(previous);
  row->addWidget(counter);
  row->addWidget(next);
  row->addStretch();

  auto* fullscreen = extensionToolbarButton(ToolbarIcon::fullscreen, shell::trKey("全屏显示"), [page] {
    core::launch(page->toggleWindowFullscreen(), "live extension full screen");
  }, false, content);
  fullscreen->setObjectName("extensionFullscreen");
  row->addWidget(fullscreen);
  row->addWidget(gap(8, content));
  auto snack = needs_.snack;
  auto* save = extensionToolbarButton(ToolbarIcon::saveOutline, shell::trKey("保存当前画面布局"), [page, snack] {
    sendToolbarAction(*page, "savePositions", snack);
  }, false, content);
  save->setObjectName("extensionSavePositions");
  row->addWidget(save);
  row->addWidget(gap(8, content));
  row->addWidget(buildTextureTransportIndicator(state_.textureTransport.value(), theme, content));
  return content;
}

}  // namespace live_extension
