/*
 * Fills one inner row with a button per offered layout, all in the constructor; later only sizes
 * and scrolling change. The modes and the buttons are kept in two vectors that grow in step, so an
 * index found in one is valid in the other. The size hints are computed from the number of
 * buttons, and the wish for a scroll bar from that same width against the widget's own. When a
 * resize changes that answer, the parent layout is asked to measure again, because the height
 * wanted differs by the bar.
 */
#include "widgets/controls/app_layout_switcher.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QStringList>
#include <QWheelEvent>
#include <algorithm>

#include "translations/tr.h"
#include "widgets/controls/timed_tooltip.h"
#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_icons.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
namespace app_layout_switcher {

constexpr TooltipTiming kSwitcherTooltipTiming{std::chrono::milliseconds(500), std::chrono::milliseconds(2000)};

// The current layout in the primary colour, the others in the theme's muted foreground.
ToolbarButtonLook buttonLook(bool current) {
  const shell::AppThemeData theme = currentTheme();
  ToolbarButtonLook look = plainToolbarLook();
  // A theme value of 0 counts as not given; the plain text colour then stands in, so the button
  // never gets a fully transparent glyph from it.
  const uint32_t muted = theme.onSurfaceVariant != 0 ? theme.onSurfaceVariant : theme.onSurface;
  look.foreground = colourOf(current ? theme.primary : muted);
  look.background = Qt::transparent;
  return look;
}

}  // namespace app_layout_switcher

using namespace app_layout_switcher;

QString layoutLabel(LayoutMode mode) {
  // The table is indexed by the mode's index, so its rows must stay in enumeration order; at()
  // throws on an index beyond the table.
  const auto& look = kLayoutModeLooks.at(static_cast<size_t>(player_binding::indexOf(mode)));
  return look.label ? QString::fromLatin1(look.label) : QString::number(player_binding::indexOf(mode));
}

QString layoutSwitcherTooltip(LayoutMode mode, const std::vector<int>& sharedPages) {
  QString text = layoutLabel(mode);
  if (sharedPages.empty()) return text;
  std::vector<int> pages = sharedPages;
  // Sorting must come first, since unique drops only neighbouring repeats: {2, 0, 2} becomes {0,
  // 2}, shown as pages 1 and 3.
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  QStringList named;
  for (const int page : pages) named << shell::trParams("第 @page 页", {{"page", QString::number(page + 1)}});
  return text + "\n" + shell::trKey("分享中") + shell::trKey("：") + named.join(shell::trKey("、"));
}

AppLayoutSwitcher::AppLayoutSwitcher(AppLayoutSwitcherOptions options, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // Lets the inner row grow to the viewport's width; only then do the stretches at both its ends
  // have room to share and centre the buttons.
  setWidgetResizable(true);
  setAlignment(Qt::AlignCenter);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: %1px; }").arg(kScrollBarHeight));
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  // A list that is given but empty yields a row without buttons; only an absent one stands for all
  // layouts.
  if (options.availableModes) {
    modes_ = *options.availableModes;
  } else {
    for (const LayoutModeLook& look : kLayoutModeLooks) modes_.push_back(look.mode);
  }
  auto* row = new QWidget;
  row->setAutoFillBackground(false);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch();
  const shell::AppThemeData theme = currentTheme();
  for (const LayoutMode mode : modes_) {
    auto* button = new ToolbarIconButton(
        [mode](const QColor& colour, int side, qreal ratio) { return layoutIcon(mode, colour, side, ratio); },
        kButtonSize, kIconSide, buttonLook(mode == options.currentMode), row);
    const auto shared = options.sharedPagesByMode.find(mode);
    // A mode missing from the map is treated like one with an empty list: plain label, no dot.
    const std::vector<int> pages = shared == options.sharedPagesByMode.end() ? std::vector<int>{} : shared->second;
    button->setToolTip(layoutSwitcherTooltip(mode, pages));
    TimedTooltip::attach(button, kSwitcherTooltipTiming);
    if (!pages.empty()) button->setDot(colourOf(theme.error), colourOf(theme.surface));
    // The callback is copied into the click handler, because `options` is gone once the
    // constructor returns.
    auto changed = options.onLayoutChanged;
    connect(button, &QAbstractButton::clicked, this, [changed, mode] {
      if (changed) changed(mode);
    });
    auto* cell = new QHBoxLayout;
    cell->setContentsMargins(kSpace, kSpace, kSpace, kSpace);
    cell->addWidget(button);
    layout->addLayout(cell);
    // Must stay one push per entry of modes_: buttonFor() carries the index over from one vector
    // to the other.
    buttons_.push_back(button);
  }
  layout->addStretch();
  setWidget(row);
}

ToolbarIconButton* AppLayoutSwitcher::buttonFor(LayoutMode mode) const {
  const auto found = std::find(modes_.begin(), modes_.end(), mode);
  return found == modes_.end() ? nullptr : buttons_[static_cast<size_t>(found - modes_.begin())];
}

int AppLayoutSwitcher::rowWidth() const {
  // Has to match the cell margins set in the constructor: 26 + 2 × 4 = 34 pixels per button, so
  // six layouts take 204.
  return static_cast<int>(buttons_.size()) * (kButtonSize.width() + 2 * kSpace);
}

// A row that fits exactly does not scroll.
bool AppLayoutSwitcher::scrolls() const { return rowWidth() > width(); }

// The row's height, and the thin scroll bar's below it while the row does not fit.
QSize AppLayoutSwitcher::sizeHint() const {
  // Before the widget is shown its width is not yet the one the layout gives it, so no room is
  // kept for the bar. The height is 23 + 8 = 31, or 37 with the bar.
  const int bar = scrolls() && isVisible() ? kScrollBarHeight : 0;
  return {rowWidth(), kButtonSize.height() + 2 * kSpace + bar};
}

// As narrow as one button: a narrower place scrolls the row.
QSize AppLayoutSwitcher::minimumSizeHint() const {
  return {kButtonSize.width() + 2 * kSpace, sizeHint().height()};
}

void AppLayoutSwitcher::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // Acts on a change only. The answer depends on the width alone, so the new height that follows
  // cannot flip it back and start a loop.
  if (scrolls() != scrolled_) {
    scrolled_ = scrolls();
    updateGeometry();
  }
}

// A vertical wheel moves the row sideways.
void AppLayoutSwitcher::wheelEvent(QWheelEvent* event) {
  QScrollBar* bar = horizontalScrollBar();
  const QPoint delta = event->angleDelta();
  // A sideways delta wins over a vertical one, so touch pads and tilting wheels keep their own
  // direction.
  const int step = delta.x() != 0 ? delta.x() : delta.y();
  if (bar->maximum() > 0 && step != 0) {
    // A usual wheel notch of 120 moves the row by 60 pixels, to the left when turned up; setValue
    // keeps the result within the bar's range.
    bar->setValue(bar->value() - step / 2);
    event->accept();
    return;
  }
  QScrollArea::wheelEvent(event);
}

}  // namespace widgets
