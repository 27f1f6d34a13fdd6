// The composition manager's side of a publisher: the I420 frame source of a scene
// texture for one session, and its stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/player_callbacks.h"

namespace app_player_desktop {

using I420FrameCallback = player::PageShareFrameCallback;

class PageShareFrameHooks {
 public:
  virtual ~PageShareFrameHooks() = default;
  [[nodiscard]] virtual bool StartPageShareFrameSource(int64_t texture_id, const std::string& session_id, int32_t width,
                                                       int32_t height, int32_t frames_per_second,
                                                       I420FrameCallback on_frame) = 0;
  virtual bool StopPageShareCapture(int64_t texture_id, const std::string& session_id) = 0;
};

}  // namespace app_player_desktop
