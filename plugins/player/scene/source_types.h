// The compositor's own source types, registered in-process: the camera source
// "ppcs_source", the grid colour source "color_source" and the picture source
// used as the background of range scenes.
#pragma once

#include <chrono>
#include <cstdint>

#include "scene/source_entry.h"

struct obs_source_info;

namespace player {

// Registers the three types once; later calls change nothing.
void RegisterSceneSourceTypes();

// Filled descriptions of each type (used by the registration).
obs_source_info CameraSourceInfo();
obs_source_info GridSourceInfo();
obs_source_info PictureSourceInfo();

// The user entry of each type, with the type's own data.
int32_t CameraSourceUserFunc(void* data, const corvane_frame_desc* frame);
int32_t GridSourceUserFunc(void* data, const corvane_grid_desc* grid);

// Target pixels per canvas pixel of the pass the render thread runs (1 outside
// passes): scene textures are drawn at the size they are shown.
void SetRenderPixelScale(float scale);
float RenderPixelScale();

// Camera sources: renderers note the size they draw a source at (in their own
// pixels), and the source scales its pictures to it. Null or other types: nothing.
void NoteCameraDrawSize(obs_source_t* source, uint32_t width, uint32_t height);

struct CameraCounters {
  uint64_t pushed = 0;   // frames pushed
  uint64_t decoded = 0;  // frames given to the decoder
  uint64_t shown = 0;    // pictures handed to the compositor
  uint64_t dropped = 0;  // frames dropped before decoding (the source was behind)
};
[[nodiscard]] bool CameraSourceCounters(obs_source_t* source, CameraCounters* out);
// True once every frame pushed so far has been handled (false at the time-out).
[[nodiscard]] bool WaitCameraSourceIdle(obs_source_t* source, std::chrono::milliseconds timeout);

}  // namespace player
