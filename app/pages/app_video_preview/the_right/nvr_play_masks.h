// The live masks of an NVR as the device list plays its channels: the mask of the
// channels play-all may put into live view, the play-all flag that follows from it, and
// the values a play or stop of channels remembers to put back when it fails. Bit n is
// channel n; slots from 64 on never enter a mask. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

namespace model {
class DeviceDesktop;
}

namespace pages {

// Bit n set for every filled slot n below 64 of `nvrList` whose channel can be previewed.
uint64_t playableNvrMask(const model::DeviceDesktop& nvr);
// `liveNvrPlayAll` becomes true exactly when the playable mask (`playableMask` when
// given) is not 0 and all of it is in `livePlayMaskNvr`.
void syncNvrPlayAllFlag(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask = std::nullopt);

// Sets a mask to any 64-bit value (bit 63 included).
void setNvrMask(model::DeviceDesktop& nvr, uint64_t live);

// The NVR's live mask, main-stream mask and play-all flag at one moment.
struct NvrMaskSnapshot {
  uint64_t live = 0;
  uint64_t resolution = 0;
  bool playAll = false;

  static NvrMaskSnapshot of(const model::DeviceDesktop& nvr);
  // Puts all three back.
  void restore(model::DeviceDesktop& nvr) const;
  // Puts the live mask and the flag back; the main-stream mask stays.
  void restoreLive(model::DeviceDesktop& nvr) const;
};

}  // namespace pages
