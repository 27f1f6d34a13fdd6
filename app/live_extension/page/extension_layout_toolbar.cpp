/*
 * Lays out the toolbar of the extension window as a fixed row of plain buttons and holders, where
 * a holder's content is replaced whenever the state behind it changes. A changed field goes
 * through scheduleRebuild to a queued rebuild, which builds the part anew from the state's current
 * values and swaps it into its holder. Clicks go the other way: they call the page state or a
 * callback from the needs, and the look follows once the listened fields change. A theme or
 * language change rebuilds the parts in the same way.
 */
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
    // Indices outside the enum are dropped here, so the cast can't produce a mode that doesn't
    // exist.
    if (layout >= 0 && layout < player_binding::kLayoutModeCount) pages[static_cast<widgets::LayoutMode>(layout)] = shared;
  }
  return pages;
}

widgets::LayoutMode layoutModeOf(int layoutType) {
  // An index out of range falls back to the 8 by 8 grid, so the switcher is given a valid mode in
  // any case.
  return layoutType >= 0 && layoutType < player_binding::kLayoutModeCount ? static_cast<widgets::LayoutMode>(layoutType)
                                                                          : widgets::LayoutMode::grid8x8;
}

}  // namespace

QString extensionPageCounterText(int page, int pageCount) {
  // Pages count from zero inside and from one on screen: page 0 of 4 reads "1 / 4".
  return QString::number(page + 1) + QStringLiteral(" / ") + QString::number(pageCount);
}

DelayedHelpSign::DelayedHelpSign(std::function<QString()> text, QWidget* parent) : QLabel(parent), text_(std::move(text)) {
  setObjectName("subRenderWindowHelp");
  setFixedSize(28, 36);
  setAlignment(Qt::AlignCenter);
  // The icon is a pixmap with its colour baked in, so it has to be painted again when the theme
  // changes.
  const auto paint = [this] {
    const QColor colour = widgets::withOpacity(widgets::colourOf(widgets::currentTheme().onSurface), 0.72);
    setPixmap(widgets::toolbarIcon(ToolbarIcon::helpOutline, colour, 17, devicePixelRatioF()));
  };
  paint();
  widgets::rebuildOnThemeChange(this, paint);
}

bool DelayedHelpSign::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      // The text is asked for when the delay ends, not when the sign is built, so it comes in the
      // language of that moment. Leaving earlier cancels the timer, and nothing shows.
      timer_ = core::Clock::instance().singleShot(kDelay, this, [this] {
        QToolTip::showText(mapToGlobal(rect().center()), text_(), this, rect(), kShownMs);
      });
      break;
    case QEvent::Leave:
      timer_.cancel();
      QToolTip::hideText();
      break;
    case QEvent::ToolTip:
      // Returning here keeps the event from QLabel, whose own tooltip handling would otherwise run
      // beside the timer.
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
  // The holders stay in the row for the toolbar's whole life. A rebuild swaps the widget inside
  // one, so the order and the gaps around it don't have to be worked out again.
  for (PartSlot& part : parts_) {
    part.holder = new QWidget(this);
    auto* holderRow = new QHBoxLayout(part.holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->setSpacing(0);
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(0);
  // The button callbacks keep this plain pointer, so the state must outlive the toolbar.
  auto* page = &state_;
  row->addWidget(parts_[kSwitcher].holder);
  row->addWidget(gap(16, this));
  auto* subWindow = extensionToolbarButton(ToolbarIcon::brightnessSettings, shell::trNoop("开启子渲染窗口"), [page] {
    core::launch(page->openSubWindow(), "live extension sub window");
  }, false, this);
  subWindow->setObjectName("extensionOpenSubWindow");
  row->addWidget(subWindow);
  row->addWidget(new DelayedHelpSign(
      [] {
        return shell::trKey("子渲染窗口基于当前布局创建独立画面显示窗口，可用于投屏或多显示器查看；") +
               shell::trKey("它不会增加直播格子容量，直播、布局和翻页仍由当前窗口控制，关闭当前窗口时会一并关闭。");
      },
      this));
  row->addWidget(gap(8, this));
  if (needs_.enablePageShare) {
    row->addWidget(parts_[kShare].holder);
    row->addWidget(gap(16, this));
  } else {
    // The holder isn't in the row in this case. Hiding it keeps it from showing as a loose child
    // at the toolbar's corner, and rebuild leaves it empty.
    parts_[kShare].holder->hide();
  }
  row->addWidget(parts_[kVisibility].holder);
  // This stretch and the one after the navigation split the spare width equally, which puts the
  // navigation midway between the left and right groups.
  row->addStretch();
  row->addWidget(parts_[kNavigation].holder);
  row->addStretch();
  auto* fullscreen = extensionToolbarButton(ToolbarIcon::fullscreen, shell::trNoop("全屏显示"), [page] {
    core::launch(page->toggleWindowFullscreen(), "live extension full screen");
  }, false, this);
  fullscreen->setObjectName("extensionFullscreen");
  row->addWidget(fullscreen);
  row->addWidget(gap(8, this));
  // Copied so that the button's callback carries its own function and needs no access to the
  // toolbar.
  auto snack = needs_.snack;
  auto* save = extensionToolbarButton(ToolbarIcon::saveOutline, shell::trNoop("保存当前画面布局"), [page, snack] {
    sendToolbarAction(*page, "savePositions", snack);
  }, false, this);
  save->setObjectName("extensionSavePositions");
  row->addWidget(save);
  row->addWidget(gap(8, this));
  row->addWidget(parts_[kTransport].holder);

  // Each part rebuilds by itself, so that a press on one is never lost to another's change.
  const auto follow = [this](auto& field, std::initializer_list<Part> parts) {
    // The parts are copied into a vector because an initializer_list doesn't own its elements:
    // they end with the call to follow, while the listener runs much later.
    field.listen(this, [this, parts = std::vector<Part>(parts)](const auto&) {
      for (const Part part : parts) scheduleRebuild(part);
    });
  };
  follow(state_.layoutType, {kSwitcher, kNavigation});
  follow(state_.sharedPagesByLayout, {kSwitcher});
  follow(state_.currentPageSharing, {kShare});
  follow(state_.showSubWidgets, {kVisibility});
  follow(state_.currentPage, {kNavigation});
  // The page count comes from a plain function that announces no change, so the navigation reads
  // it again whenever the layout, the page or the textures change.
  follow(state_.textureIds, {kNavigation});
  follow(state_.textureTransport, {kTransport});
  const auto all = [this] {
    for (int part = 0; part < kParts; ++part) scheduleRebuild(Part(part));
  };
  widgets::rebuildOnThemeChange(this, all);
  core::followLanguage(this, all);
  // The first build runs directly, so the toolbar is complete when the constructor returns and
  // doesn't wait for the event loop.
  for (int part = 0; part < kParts; ++part) rebuild(Part(part));
}

void ExtensionLayoutToolbar::scheduleRebuild(Part part) {
  // One queued rebuild serves several changes: if the layout and the page change in the same turn,
  // the navigation is built once, with both new values.
  if (std::exchange(parts_[part].pending, true)) return;
  // A press that changes the state must not delete its own button while it runs; the
  // grid also takes the new layout before the page count is read.
  QMetaObject::invokeMethod(this, [this, part] { rebuild(part); }, Qt::QueuedConnection);
}

QString ExtensionLayoutToolbar::pageCounterText() const {
  // Reads the label on show, so between a change and its queued rebuild this still gives the
  // earlier text.
  const QWidget* navigation = parts_[kNavigation].shown;
  const auto* counter = navigation ? navigation->findChild<QLabel*>("extensionPageCounter") : nullptr;
  return counter ? counter->text() : QString();
}

void ExtensionLayoutToolbar::rebuild(Part part) {
  PartSlot& slot = parts_[part];
  // Cleared before the part is built, so a change that arrives during the build queues another
  // rebuild and isn't lost.
  slot.pending = false;
  if (part == kShare && !needs_.enablePageShare) return;
  QWidget* fresh = buildPart(part, slot.holder);
  // The exchange records the new widget and hands over the old one, which is deleted at once. That
  // is why state changes reach this method through the queue and not straight from a button's
  // click.
  core::swapIntoLayout(*static_cast<QBoxLayout*>(slot.holder->layout()), std::exchange(slot.shown, fresh), fresh,
                       core::OldWidget::deleteNow);
}

QWidget* ExtensionLayoutToolbar::buildPart(Part part, QWidget* parent) {
  auto* page = &state_;
  const shell::AppThemeData theme = widgets::currentTheme();
  switch (part) {
    case kSwitcher: {
      widgets::AppLayoutSwitcherOptions switcher;
      switcher.currentMode = layoutModeOf(state_.layoutType.value());
      switcher.sharedPagesByMode = sharedPagesByMode(state_.sharedPagesByLayout.value());
      switcher.onLayoutChanged = [page](widgets::LayoutMode mode) {
        core::launch(page->changeLayout(player_binding::indexOf(mode)), "live extension layout");
      };
      auto* layouts = new widgets::AppLayoutSwitcher(std::move(switcher), parent);
      layouts->setObjectName("extensionLayoutSwitcher");
      for (const auto& look : widgets::kLayoutModeLooks) {
        // Names follow the mode's index, so the mode with index 3 gets "extensionLayout3"; a mode
        // the switcher has no button for is passed over.
        if (auto* button = layouts->buttonFor(look.mode))
          button->setObjectName(QStringLiteral("extensionLayout%1").arg(player_binding::indexOf(look.mode)));
      }
      return layouts;
    }
    case kShare: {
      const bool sharing = state_.currentPageSharing.value();
      widgets::ToolbarButtonLook look = widgets::plainToolbarLook();
      if (sharing) {
        look.foreground = widgets::colourOf(theme.primary);
        look.background = widgets::withOpacity(look.foreground, 0.14);
      }
      auto* share = new widgets::ToolbarIconButton(
          widgets::iconPainter(sharing ? ToolbarIcon::screenShare : ToolbarIcon::screenShareOutline), QSize(32, 32), 20,
          look, parent);
      share->setObjectName("extensionShareCurrentPage");
      share->setToolTip(shell::trKey(sharing ? shell::trNoop("当前页分享中") : shell::trNoop("分享当前页")));
      connect(share, &QAbstractButton::clicked, share, [create = needs_.createPageShare] {
        if (create) create();
      });
      return share;
    }
    case kVisibility: {
      const bool showVideoUi = state_.showSubWidgets.value();
      // The value is fixed at build time and a click sets its opposite. The change then rebuilds
      // this part, so the next button holds the new value.
      auto* visibility = new widgets::VideoUiVisibilityButton(showVideoUi, [page, showVideoUi] {
        page->showSubWidgets.set(!showVideoUi);
      }, parent);
      visibility->setObjectName("extensionVideoUiVisibility");
      return visibility;
    }
    case kNavigation:
      return buildNavigation(parent);
    case kTransport:
    case kParts:
      break;
  }
  // Reached for the transport part, which leaves the switch by its break; kParts is the bound of
  // the loops over the parts and isn't passed by them.
  return buildTextureTransportIndicator(state_.textureTransport.value(), theme, parent);
}

QWidget* ExtensionLayoutToolbar::buildNavigation(QWidget* parent) {
  auto* page = &state_;
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  const int current = state_.currentPage.value();
  // Without a page count function there is one page, so on page 0 both arrows are disabled.
  const int pages = needs_.pageCount ? needs_.pageCount() : 1;
  // Both arrows keep the page they were built for. With current = 1, this one asks for page 0 and
  // the next one for page 2; the page change then rebuilds them around the new number.
  auto* previous = extensionToolbarButton(ToolbarIcon::chevronLeft, shell::trNoop("上一页"), [page, current] {
    core::launch(page->changePage(current - 1), "live extension page");
  }, false, box);
  previous->setObjectName("extensionPreviousPage");
  previous->setEnabled(current >= 1);
  auto* counter = new QLabel(extensionPageCounterText(current, pages), box);
  counter->setObjectName("extensionPageCounter");
  counter->setAlignment(Qt::AlignCenter);
  counter->setMinimumWidth(56);
  auto* next = extensionToolbarButton(ToolbarIcon::chevronRight, shell::trNoop("下一页"), [page, current] {
    core::launch(page->changePage(current + 1), "live extension page");
  }, false, box);
  next->setObjectName("extensionNextPage");
  // The last page is pageCount - 1: with 3 pages, current = 2 gives 3 < 3, and the arrow is
  // disabled.
  next->setEnabled(current + 1 < pages);
  row->addWidget(previous);
  row->addWidget(counter);
  row->addWidget(next);
  return box;
}

}  // namespace live_extension
