#include "pages/app_video_preview/app_video_preview_state.h"

#include "logging/kq_log.h"

namespace pages {

AppVideoPreviewState::AppVideoPreviewState(const LivePlacementSources& sources, const core::KvStore* settingsBox)
    : cells(sources) {
  if (settingsBox) {
    const int64_t code = settingsBox->getInt(kLayoutModeKey).value_or(kDefaultLayoutCode);
    try {
      currentLayoutMode.set(layoutModeFromCode(code));
    } catch (const std::invalid_argument& error) {
      // Never written by the page; the default layout stays.
      KQLog::warn(error.what());
    }
    performanceModeShowSubWidgets.set(settingsBox->getBool(kPerformanceModeKey).value_or(true));
    showPtzOverlayJoystick.set(settingsBox->getBool(kShowPtzOverlayKey).value_or(false));
  }
  textureIds.set(std::vector<int>(kMainCellCount, -1));
  for (int index = 0; index < player_binding::kLayoutModeCount; ++index) {
    const LayoutMode layout = layoutModeFromCode(index);
    layoutModeTextureMap.update(
        [&](std::map<LayoutMode, std::vector<int64_t>>& map) { map[layout] = std::vector<int64_t>(layoutPageCount(layout), -1); });
  }
}

int64_t AppVideoPreviewState::pageTexture(LayoutMode layout, int page) const {
  const auto found = layoutModeTextureMap.value().find(layout);
  if (found == layoutModeTextureMap.value().end() || page < 0 || page >= static_cast<int>(found->second.size())) {
    return -1;
  }
  return found->second[static_cast<size_t>(page)];
}

void AppVideoPreviewState::setPageTexture(LayoutMode layout, int page, int64_t texture) {
  layoutModeTextureMap.update([&](std::map<LayoutMode, std::vector<int64_t>>& map) {
    auto& pages = map[layout];
    if (page >= 0 && page < static_cast<int>(pages.size())) pages[static_cast<size_t>(page)] = texture;
  });
}

}  // namespace pages
