/*
 * Converts between the forms in which a cell's quality appears: a resolution id, the choice shown
 * in the cell, the NVR stream mode and the device command's resolution. An NVR is handled as two
 * streams and an automatic mode, so several choices fall on the same stream there. The functions
 * hold no state and depend on their arguments alone.
 */
#include "pages/app_video_preview/live_stream_quality.h"

#include <bit>

namespace pages {

std::string nvrLiveStartCommand(uint64_t channels, uint64_t streams) {
  return R"({"live_start":{"chns":)" + std::to_string(channels) + R"(,"streammask":)" + std::to_string(streams) + "}}";
}

std::vector<int> maskChannels(uint64_t mask) {
  std::vector<int> channels;
  // Mask 5 gives channels 0 and 2; an empty mask gives an empty list.
  for (int channel = 0; channel < 64; ++channel) {
    if (mask & channelBit(channel)) channels.push_back(channel);
  }
  return channels;
}

bool autoNvrMainStreamFor(uint64_t mask, LayoutMode layout) {
  // The number of set bits counts, not their place: channels 0, 20, 40 and 60 still pass, a fifth
  // does not.
  return std::popcount(mask) <= 4 && layoutCellsPerPage(layout) <= 14;
}

NvrStreamMode nvrStreamModeFromResolutionId(int resolutionId) {
  using L = LiveResolutionChoice;
  if (resolutionId == static_cast<int>(L::automatic)) return NvrStreamMode::automatic;
  if (resolutionId == static_cast<int>(L::high) || resolutionId == static_cast<int>(L::superHD)) {
    return NvrStreamMode::main;
  }
  // Also reached by ids outside the enum, so an unknown id asks for the sub stream.
  return NvrStreamMode::sub;
}

// nvrStreamModeFromResolutionId turns the ids of these labels back into the same mode: high to
// main, general to sub.
LiveResolutionChoice nvrStreamModeCellLabel(NvrStreamMode mode) {
  switch (mode) {
    case NvrStreamMode::main:
      return LiveResolutionChoice::high;
    case NvrStreamMode::sub:
      return LiveResolutionChoice::general;
    case NvrStreamMode::automatic:
      break;
  }
  return LiveResolutionChoice::automatic;
}

const char* nvrStreamModeLabelKey(NvrStreamMode mode) {
  switch (mode) {
    case NvrStreamMode::main:
      return "主码流";
    case NvrStreamMode::sub:
      return "子码流";
    case NvrStreamMode::automatic:
      break;
  }
  return "自动";
}

const char* resolutionLabelKey(LiveResolutionChoice resolution, bool nvrCell) {
  using L = LiveResolutionChoice;
  struct Row {
    L resolution;
    const char* nvr;
    const char* camera;
  };
  // Searched by value, so row order does not matter; none reads the same as general in both
  // columns.
  static constexpr Row kLabels[] = {
      {L::automatic, "自动", "自动"}, {L::superHD, "主码流", "超清"}, {L::high, "主码流", "高清"},
      {L::general, "子码流", "标清"}, {L::low, "子码流", "流畅"},     {L::unknown, "未知", "未知"},
      {L::none, "子码流", "标清"},
  };
  for (const Row& row : kLabels) {
    if (row.resolution == resolution) return nvrCell ? row.nvr : row.camera;
  }
  return "未知";
}

std::vector<LiveResolutionChoice> resolutionOptionsFor(bool nvrCell) {
  using L = LiveResolutionChoice;
  // One entry per stream mode; superHD and low would repeat high and general.
  if (nvrCell) return {L::automatic, L::high, L::general};
  return {L::superHD, L::high, L::general, L::low, L::automatic};
}

device::VideoResolution commandResolution(LiveResolutionChoice choice) {
  using player_binding::VideoResolutionLayout;
  // Mapped by name, so the two enums need not share numbers.
  switch (choice) {
    case VideoResolutionLayout::none:
      return device::VideoResolution::none;
    case VideoResolutionLayout::high:
      return device::VideoResolution::high;
    case VideoResolutionLayout::general:
      return device::VideoResolution::general;
    case VideoResolutionLayout::unknown:
      return device::VideoResolution::unknown;
    case VideoResolutionLayout::low:
      return device::VideoResolution::low;
    case VideoResolutionLayout::superHD:
      return device::VideoResolution::superHD;
    case VideoResolutionLayout::automatic:
      break;
  }
  return device::VideoResolution::general;
}

LiveResolutionChoice resolutionChoiceFromId(int resolutionId) {
  // automatic has the highest id, so the cast stays within the enum: 6 is automatic, 7 and -1
  // become general.
  if (resolutionId < 0 || resolutionId > static_cast<int>(LiveResolutionChoice::automatic)) {
    return LiveResolutionChoice::general;
  }
  return static_cast<LiveResolutionChoice>(resolutionId);
}

}  // namespace pages
