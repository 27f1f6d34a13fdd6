/*
 * Holds two pieces that both replay tabs use in their video panel. The bar is built once from a
 * spec and keeps no state: layout, page and full-screen actions go straight to the spec's
 * callbacks. The hover function translates a device's texture ids into positions in the tab's
 * texture list and writes them to the sync service and to the tab's selected items.
 */
#include "pages/common/replay_panel_parts.h"

#include <QHBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "translations/tr.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/pagination_controls.h"
#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

QWidget* buildReplayBar(ReplayBarSpec spec, QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(spec.prefix + QStringLiteral("VideoBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(0);

  widgets::AppLayoutSwitcherOptions switcher;
  switcher.currentMode = spec.layout;
  // The switcher gets its own vector of the modes, copied from the shared constant list.
  switcher.availableModes =
      std::vector<player_binding::LayoutMode>(widgets::kReplayLayoutModes.begin(), widgets::kReplayLayoutModes.end());
  switcher.onLayoutChanged = spec.onLayoutChanged;
  auto* layouts = new widgets::AppLayoutSwitcher(std::move(switcher), bar);
  layouts->setObjectName(spec.prefix + QStringLiteral("LayoutSwitcher"));
  row->addWidget(layouts);
  // This stretch and the one after the page control share the spare width equally, which keeps the
  // control midway between the switcher and the full-screen button.
  row->addStretch();
  QWidget* paging = widgets::buildPaginationControls(spec.totalPages, spec.currentPage, player_binding::indexOf(spec.layout),
                                                     widgets::currentTheme(), spec.onPageChanged, bar);
  paging->setObjectName(spec.prefix + QStringLiteral("PageControl"));
  row->addWidget(paging);
  row->addStretch();

  auto* button = new widgets::ToolbarIconButton(widgets::iconPainter(widgets::ToolbarIcon::fullscreen), QSize(32, 32), 20,
                                                widgets::plainToolbarLook(), bar);
  button->setObjectName(spec.prefix + QStringLiteral("Fullscreen"));
  button->setToolTip(shell::trKey("全屏显示"));
  // Only the callback is copied into the handler, since the spec is gone once this function
  // returns; an empty callback makes the click do nothing.
  QObject::connect(button, &QAbstractButton::clicked, button, [onFullscreen = spec.onFullscreen] {
    if (onFullscreen) onFullscreen();
  });
  row->addWidget(button);
  return bar;
}

void applyReplayDeviceHover(widgets::DeviceVideoSyncService& sync, player_binding::DesktopPlayMode mode,
                            const std::vector<int64_t>* cells, const std::vector<int64_t>& textureIds,
                            core::RxList<int>& selectedItems, bool entered, int area) {
  // A device without cells only empties the selected items; the service's selected indexes and the
  // hover flags stay as they were.
  if (!cells) {
    selectedItems.assign({});
    return;
  }
  const int type = player_binding::indexOf(mode);
  // The loop walks its own copy, so a change to the caller's cells set off by a hover flag cannot
  // disturb it.
  const std::vector<int64_t> textures = *cells;
  std::vector<int64_t> selected;
  for (int64_t texture : textures) {
    const auto at = std::find(textureIds.begin(), textureIds.end(), texture);
    // With textureIds {11, 12, 15} and cells {15, 40} the result is {2}: 40 is not in the list and
    // adds no index, yet its hover flag is still set below.
    if (at != textureIds.end()) selected.push_back(at - textureIds.begin());
    // Leaving clears the flag, and so does entering the track (area 1); only entering the name
    // sets it.
    if (auto control = sync.getVideoControlState(type, texture)) control->isHovering.set(entered && area == 0);
  }
  // Written on leaving too, so the service keeps the device's indexes while the selected items
  // below become empty.
  sync.selectedVideoIndex.put(type, selected);
  std::vector<int> items;
  if (entered)
    for (int64_t index : selected) items.push_back(static_cast<int>(index));
  selectedItems.assign(std::move(items));
}

}  // namespace pages
