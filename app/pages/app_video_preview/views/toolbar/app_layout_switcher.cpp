/*
 * Builds a row of icon buttons, one for each layout offered, and reports a click through the
 * callback in the options. Look, tooltip and sharing dot are set once in the constructor from
 * those options; nothing here updates them later, so a new current mode or sharing state needs a
 * new switcher.
 */
#include "pages/app_video_preview/views/toolbar/app_layout_switcher.h"

#include <QHBoxLayout>
#include <QStringList>

#include "pages/app_video_preview/views/toolbar/toolbar_button.h"
#include "pages/app_video_preview/views/toolbar/toolbar_look.h"
#include "shell/translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace app_layout_switcher {

using player_binding::LayoutMode;

// Indexed by the mode's position without a range check, so the entries must follow the order of
// LayoutMode and cover each mode.
constexpr const char* kShortNames[] = {"1x1", "2x2", "6", "8", "3x3", "10", "13", "4x4", "5x5", "6x6", "7x7", "8x8"};
constexpr int kButtonSide = 28;
constexpr int kIconSide = 20;
constexpr int kSpacing = 2;

}  // namespace app_layout_switcher

using namespace app_layout_switcher;

QString layoutShortName(LayoutMode mode) { return QString::fromLatin1(kShortNames[player_binding::indexOf(mode)]); }

QString layoutSwitcherTooltip(LayoutMode mode, const std::vector<int>& sharedPages) {
  QString text = layoutShortName(mode);
  if (sharedPages.empty()) return text;
  QStringList pages;
  // Pages are stored from 0 and shown from 1, so {0, 2} is listed as pages 1 and 3.
  for (const int page : sharedPages) pages << shell::trKey("第 @page 页").replace("@page", QString::number(page + 1));
  return text + "\n" + shell::trKey("分享中") + shell::trKey("：") + pages.join(shell::trKey("、"));
}

AppLayoutSwitcher::AppLayoutSwitcher(AppLayoutSwitcherOptions options, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  const shell::AppThemeData theme = widgets::currentTheme();
  std::vector<LayoutMode> modes;
  // A given list sets both the choice and the order of the buttons, and an empty one gives no
  // buttons; only a missing list means all modes.
  if (options.availableModes) {
    modes = *options.availableModes;
  } else {
    for (int index = 0; index < player_binding::kLayoutModeCount; ++index)
      modes.push_back(static_cast<LayoutMode>(index));
  }
  for (const LayoutMode mode : modes) {
    const ToolbarButtonLook look = toolbarLook(mode == options.currentMode, ToolbarTint::none);
    auto* button = new ToolbarIconButton(
        [mode](const QColor& colour, int side, qreal ratio) { return layoutIcon(mode, colour, side, ratio); },
        QSize(app_layout_switcher::kButtonSide, app_layout_switcher::kButtonSide), app_layout_switcher::kIconSide, look,
        this);
    const auto shared = options.sharedPagesByMode.find(mode);
    const std::vector<int> pages = shared == options.sharedPagesByMode.end() ? std::vector<int>{} : shared->second;
    button->setToolTip(layoutSwitcherTooltip(mode, pages));
    if (!pages.empty()) button->setDot(widgets::colourOf(theme.error));
    // The click handler outlives the options, so it holds its own copy of the callback, which may
    // be empty.
    auto changed = options.onLayoutChanged;
    connect(button, &QAbstractButton::clicked, this, [changed, mode] {
      if (changed) changed(mode);
    });
    row->addWidget(button);
    buttons_[mode] = button;
  }
}

ToolbarIconButton* AppLayoutSwitcher::buttonFor(LayoutMode mode) const {
  const auto found = buttons_.find(mode);
  // Null for a mode that was not offered.
  return found == buttons_.end() ? nullptr : found->second;
}

}  // namespace pages
