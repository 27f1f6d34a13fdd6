// The composition manager's side of a publisher: the I420 frame source of a scene
// texture for one session, and its stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app_player_desktop {

// Packed I420 at the requested size: Y, then U, then V without gaps.
using I420FrameCallback = std::function<void(const std::string& session_id, std::vector<uint8_t> bytes,
                                             int64_t timestamp_us, int32_t width, int32_t height)>;

class PageShareFrameHooks {
 public:
  virtual ~PageShareFrameHooks() = default;
  [[nodiscard]] virtual bool StartPageShareFrameSource(int64_t texture_id, const std::string& session_id, int32_t width,
                                                       int32_t height, int32_t frames_per_second,
                                                       I420FrameCallback on_frame) = 0;
  virtual bool StopPageShareCapture(int64_t texture_id, const std::string& session_id) = 0;
};

}  // namespace app_player_desktop
