#include "p2p/frame_clock.h"

#include <algorithm>

namespace media {

int VideoFrameRate(const DeviceFrameHead& head) {
  const int fps = head.rate;
  return fps == 0 ? 15 : std::clamp(fps, 1, 240);
}

uint32_t VideoFrameDurationMs(const DeviceFrameHead& head) {
  return static_cast<uint32_t>(1000 / VideoFrameRate(head));
}

uint32_t AudioBlockDurationMs(const DeviceFrameHead& head, size_t size) {
  uint64_t samples = 0;
  uint64_t rate = 8000;
  switch (head.type) {
    case kFrameAdpcm:
      samples = size * 2;
      break;
    case kFrameAlaw8k:
    case kFrameMulaw8k:
      samples = size;
      break;
    case kFrameAlaw16k:
    case kFrameMulaw16k:
      samples = size;
      rate = 16000;
      break;
    case kFrameAac:
    case kFrameAac2:
    case kFrameAac16k:
      samples = 1024;
      rate = head.rate > 0 ? head.rate : (head.type == kFrameAac ? 8000 : 16000);
      break;
    default:
      return 0;
  }
  return static_cast<uint32_t>(samples * 1000 / rate);
}

FrameClock::FrameClock(std::function<uint64_t()> wall_ms) : wallMs_(std::move(wall_ms)) { Reset(); }

void FrameClock::Reset() {
  base_.reset();
  wallStart_ = wallMs_ ? wallMs_() : 0;
  videoClock_ = 0;
  audioClock_ = 0;
}

void FrameClock::Normalise(app_source_frame& frame) {
  DeviceFrameHead& h = frame.head;
  const bool video = IsVideoType(h.type);
  const uint32_t duration = video ? VideoFrameDurationMs(h) : AudioBlockDurationMs(h, h.length);
  std::optional<int64_t> raw;
  std::optional<uint64_t> absolute;
  switch (h.timeMode) {
    case kTimeModePlayMs:
      raw = h.time;
      absolute = frame.timeMs;
      break;
    case kTimeModeConverted:
      raw = h.time;
      break;
    case kTimeModeDevice:
      raw = static_cast<int64_t>(h.time) * 1000 + h.milliseconds;
      absolute = static_cast<uint64_t>(*raw);
      break;
    default:
      break;
  }
  uint64_t play;
  if (raw) {
    if (!base_) base_ = *raw;
    play = static_cast<uint64_t>(std::max<int64_t>(0, *raw - *base_));
  } else {
    uint64_t& clock = video ? videoClock_ : audioClock_;
    play = clock;
    clock += duration;
  }
  h.time = static_cast<uint32_t>(play);
  h.milliseconds = static_cast<uint16_t>(std::min<uint32_t>(duration, 0xFFFF));
  h.timeMode = kTimeModePlayMs;
  h.startCode = kFrameStartCode;
  frame.timeMs = absolute ? *absolute : wallStart_ + play;
}

}  // namespace media
