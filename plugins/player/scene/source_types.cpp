/*
 * Registers the compositor's source types with libobs, keeps a render scale for each thread, and
 * routes data pushed through the C entry to the source it is meant for. The entry reads the
 * source's type id first, because only that tells what the untyped data pointer points to.
 */
#include "scene/source_types.h"

#include <obs.h>

#include <cstring>
#include <mutex>

#include "scene/compositor_platform.h"

namespace player {

void RegisterSceneSourceTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    const obs_source_info camera = CameraSourceInfo();
    const obs_source_info grid = GridSourceInfo();
    const obs_source_info picture = PictureSourceInfo();
    obs_register_source(&camera);
    obs_register_source(&grid);
    obs_register_source(&picture);
  });
}

namespace {
thread_local float t_renderPixelScale = 1.0f;
}  // namespace

// A scale of zero, below zero or NaN becomes 1, so the getter returns a positive value.
void SetRenderPixelScale(float scale) { t_renderPixelScale = scale > 0.0f ? scale : 1.0f; }
float RenderPixelScale() { return t_renderPixelScale; }

}  // namespace player

extern "C" int32_t corvane_source_user_func(obs_source_t* source, const void* data, uint32_t /*size*/,
                                            int32_t /*reserved*/, void* /*owner*/) {
  if (source == nullptr || player::CompositorEnded()) return -1;
  const char* id = obs_source_get_id(source);
  void* typed = obs_obj_get_data(source);
  if (id == nullptr || typed == nullptr) return -1;
  // A camera source gets the call even with null data, while null data for a grid source ends in
  // -1.
  if (std::strcmp(id, CORVANE_CAMERA_SOURCE_ID) == 0) {
    return player::CameraSourceUserFunc(typed, static_cast<const corvane_frame_desc*>(data));
  }
  if (std::strcmp(id, CORVANE_GRID_SOURCE_ID) == 0 && data != nullptr) {
    return player::GridSourceUserFunc(typed, static_cast<const corvane_grid_desc*>(data));
  }
  return -1;
}
