// The shared page and how it is shown: layout cell counts, the video quality profile,
// the receiver's permissions and the shared source range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "page_share/page_share_enums.h"
#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"

namespace page_share {

// Cells of a layout type 0..11 (the grid views' layout table); an argument error
// "unsupported page share layout" named "layoutType" for any other value.
PageShareResult<int> pageShareLayoutCellCount(int64_t layoutType);

// Video quality asked of the native publisher. The defaults are the standard profile,
// the only one shares use: 1920 × 1080 at 15 frames per second, fallback 1280 × 720 at 10.
struct PageShareQualityProfile {
  int64_t width = 1920;
  int64_t height = 1080;
  int64_t frameRate = 15;
  int64_t fallbackWidth = 1280;
  int64_t fallbackHeight = 720;
  int64_t fallbackFrameRate = 10;

  static PageShareQualityProfile standard() { return {}; }
  PageShareCheck validate() const;
  OrderedJson toJson() const;
  // Six integers that pass validate(); none otherwise.
  static std::optional<PageShareQualityProfile> fromJson(const Json& json);
};

struct PageSharePermissions {
  bool viewVideo = true;  // always true
  bool listenDeviceAudio = false;
  bool requestTalkToDevice = false;

  OrderedJson toJson() const;
  // Never fails: viewVideo is true whatever the JSON says, the others only when exactly true.
  static PageSharePermissions fromJson(const Json& json);

  bool operator==(const PageSharePermissions&) const = default;
};

// The shared page: a range of native cell positions, a layout and a page of it.
struct PageShareSource {
  PageShareSourceType type = PageShareSourceType::mainWindow;
  int64_t sourceWindowId = 0;  // 0 for the main window
  int64_t basePosition = 0;
  int64_t capacity = 64;
  int64_t layoutType = 0;
  int64_t page = 0;

  // The range first ("invalid page share source range"), then the layout, then the page
  // ("page exceeds source capacity", named "page").
  PageShareCheck validate() const;
  // "mainWindow:0:0:64:7:1": the six fields joined by ":".
  std::string stableKey() const;
  OrderedJson toJson() const;
  // A member name and five integers that pass validate(); none otherwise.
  static std::optional<PageShareSource> fromJson(const Json& json);
};

}  // namespace page_share
