/*
 * Works out which NVR channels can be played, derives the play-all flag from that and the live
 * mask, and copies or puts back these values. The state stays in the NVR's own observables; a
 * snapshot is a plain copy that must be taken before the masks are changed.
 */
#include "pages/app_video_preview/the_right/nvr_play_masks.h"

#include <algorithm>

#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_video_preview/nvr_channel_availability.h"

namespace pages {

namespace nvr_play_masks {

constexpr size_t kMaskBits = 64;

// Stored signed, so bit 63 makes the value negative; the casts back to uint64_t give the same
// bits.
void setMask(model::BitField& mask, uint64_t value) { mask.flags.set(static_cast<int64_t>(value)); }

}  // namespace nvr_play_masks

uint64_t playableNvrMask(const model::DeviceDesktop& nvr) {
  uint64_t mask = 0;
  // Shifting a 64-bit value by 64 is undefined, so the loop ends at slot 63.
  const size_t count = std::min(nvr.nvrList.size(), nvr_play_masks::kMaskBits);
  for (size_t n = 0; n < count; ++n) {
    const auto& channel = nvr.nvrList[n];
    if (channel && canPreviewNvrChannel(channel.get())) mask |= uint64_t{1} << n;
  }
  return mask;
}

void syncNvrPlayAllFlag(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask) {
  const uint64_t playable = playableMask.value_or(playableNvrMask(nvr));
  const auto live = static_cast<uint64_t>(nvr.livePlayMaskNvr.value());
  // With playable 0b0101, live 0b0111 gives true and 0b0100 false.
  nvr.liveNvrPlayAll.set(playable != 0 && (live & playable) == playable);
}

void setNvrMask(model::DeviceDesktop& nvr, uint64_t live) { nvr_play_masks::setMask(nvr.livePlayMaskNvr, live); }

NvrMaskSnapshot NvrMaskSnapshot::of(const model::DeviceDesktop& nvr) {
  return {static_cast<uint64_t>(nvr.livePlayMaskNvr.value()),
          static_cast<uint64_t>(nvr.livePlayResolutionMaskNvr.value()), nvr.liveNvrPlayAll.value()};
}

void NvrMaskSnapshot::restore(model::DeviceDesktop& nvr) const {
  nvr_play_masks::setMask(nvr.livePlayResolutionMaskNvr, resolution);
  restoreLive(nvr);
}

void NvrMaskSnapshot::restoreLive(model::DeviceDesktop& nvr) const {
  nvr_play_masks::setMask(nvr.livePlayMaskNvr, live);
  nvr.liveNvrPlayAll.set(playAll);
}

}  // namespace pages
