// Puts the frames of one source on its play time line: the head's time field
// becomes play-time milliseconds (0 at the first frame), its milliseconds field the
// frame's duration, its time mode 0xFD, and the frame's absolute time is set.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "media/device_frame_head.h"

namespace media {

class FrameClock {
 public:
  // `wall_ms` gives the absolute time for frames that carry none.
  explicit FrameClock(std::function<uint64_t()> wall_ms);
  void Reset();
  void Normalise(app_source_frame& frame);

 private:
  std::function<uint64_t()> wallMs_;
  std::optional<int64_t> base_;  // raw time of the first frame that had one
  uint64_t wallStart_ = 0;
  uint64_t videoClock_ = 0;
  uint64_t audioClock_ = 0;
};

// Duration of a video frame (1000 / fps, 15 fps when the rate field is 0) and of
// an audio block by its type and size, in milliseconds.
uint32_t VideoFrameDurationMs(const DeviceFrameHead& head);
uint32_t AudioBlockDurationMs(const DeviceFrameHead& head, size_t payload_size);
// Frames per second of a video head: its rate field, 15 when 0.
int VideoFrameRate(const DeviceFrameHead& head);

}  // namespace media
