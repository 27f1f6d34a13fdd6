// The compositor's own source types, registered in-process: the camera source
// "ppcs_source", the grid colour source "color_source" and the picture source
// used as the background of range scenes.
#pragma once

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

}  // namespace player
