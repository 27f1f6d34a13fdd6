// The compositor's own source types, registered in-process: the camera source
// "ppcs_source", the grid colour source "color_source" and the picture source
// used as the background of range scenes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/source_entry.h"

struct obs_source_info;
namespace libyuv {
struct YuvConstants;
}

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
// The same for a page composed on the CPU: the size only. The source is not drawn
// by the graphics library there, so a later drawing of it hands its newest
// picture over again.
void NoteCameraComposeSize(obs_source_t* source, uint32_t width, uint32_t height);
// Whether the graphics library drew the camera source lately (so that it holds
// the source's newest picture); false for other sources.
[[nodiscard]] bool CameraDrawnLately(obs_source_t* source);

// The newest picture a camera source shows (decoded or placeholder), already at
// the size it is drawn at: what pages composed on the CPU write into their cells.
// Either RGBA rows packed (`rgba`), or the decoder's 4:2:0 planes (`planes`),
// which the page converts straight into its cell.
struct CameraPicture {
  const uint8_t* rgba = nullptr;
  const uint8_t* planes[3] = {};  // Y, U, V
  int strides[3] = {};
  const libyuv::YuvConstants* matrix = nullptr;  // the planes' colours, for RGBA bytes (U and V swapped)
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t serial = 0;                // unique to this picture among all sources' pictures
  bool decoded = false;               // a picture of the stream, not a placeholder
  std::shared_ptr<const void> owner;  // keeps the pixels alive
};
// Null when the source shows nothing or is not a camera source.
std::shared_ptr<const CameraPicture> CameraPictureOf(obs_source_t* source);

// The grid source's borders: one canvas pixel wide inside each of its cells (in
// the source's own pixels), colour ARGB. False for other sources and grids that
// draw nothing.
struct GridCellBox {
  float x, y, w, h;
};
[[nodiscard]] bool GridBordersOf(obs_source_t* source, std::vector<GridCellBox>* cells, uint32_t* argb);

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
