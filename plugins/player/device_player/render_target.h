// The picture slot of one cell a device player shows: the cell's camera source and
// scene item in the compositor, the texture id the UI draws, and the CPU copy of
// the cell's picture that a device texture hands out (R G B A, rows packed).
// One per mode (0 live, 1 record, 2 cloud) and channel (0..15); the device owns
// them for its whole life.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "device_player/frame_pair.h"
#include "plugin/player_callbacks.h"
#include "scene/page_composer.h"

typedef struct obs_source obs_source_t;
typedef struct obs_scene_item obs_sceneitem_t;
typedef struct gs_texture_render gs_texrender_t;
typedef struct gs_stage_surface gs_stagesurf_t;

namespace device_player {

// Texture ids above this are real: live cells take theirs from the layout
// manager's counter (2027 on), registered device textures lie far above.
inline constexpr int64_t kLastNonTextureId = 2026;
inline constexpr uint32_t kMaxCellSide = 16384;

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // The pixel-buffer texture's provider: the cell's last whole picture, at the size
  // its scene item is shown at; null while none was drawn at that size. A picture is
  // returned with `mutex` held until ReleaseBuffer.
  void* ProvidePixels(int32_t* width, int32_t* height);
  // With `mutex` held: follows the scene item's size (a new size drops the picture)
  // and makes the surfaces a capture draws with; false when the cell cannot be drawn.
  [[nodiscard]] bool PrepareLocked(int32_t* width, int32_t* height);
  void ReleaseBuffer();
  // A reference on the picture storage given last; empty when there is none.
  std::shared_ptr<void> RetainFrame();
  // Registers this target's pixel buffer with the layout manager: the id, or the
  // registrar's negative result.
  int64_t RegisterTexture();
  // With `mutex` held: the cell was resized, so its texture is registered anew
  // and the app told the new id through `callback`.
  void ReregisterTexture(const player::LiveEventCallback& callback, int32_t mode, int32_t channel);

  // With `mutex` held: where the next picture is drawn (never the shown one, nor one
  // the UI still holds); null when it cannot be had.
  [[nodiscard]] uint8_t* DrawingPixels();
  // With `mutex` held: the picture drawn whole into DrawingPixels is shown.
  void PublishDrawing();

  enum class Composed { kNothing, kUnchanged, kShown };
  // With `mutex` held, outside the graphics context: the cell drawn on the CPU from
  // the stream's picture its camera source publishes, at the size the last
  // PrepareLocked found, and shown: fitted into the cell as a plain camera cell of a
  // page, or `stretched` over it (a cell on no shown page, drawn through its own
  // item). Nothing for a cell not sized yet or a source without a decoded picture (a
  // cell hands out no placeholder, as before its first picture); unchanged when that
  // picture is shown already.
  [[nodiscard]] Composed ComposeLocked(bool stretched);
  void ReleasePixels();
  // Frees the cell (position, binding, source, texture id, pixels, surfaces).
  void Reset();
  // The same with `mutex` already held.
  void ResetLocked();
  // Inside the graphics context: the texture renderer and staging surface go.
  void DestroySurfaces();
  // Replaces the owned scene item reference (null: releases it).
  void HoldSceneItem(obs_sceneitem_t* item);

  int32_t position = 0;
  bool bound = false;
  bool renderToBuffer = true;
  bool cachedItem = false;
  int64_t textureId = 0;
  std::mutex mutex;
  obs_source_t* source = nullptr;        // the pool's, not owned
  obs_sceneitem_t* sceneItem = nullptr;  // one owned reference
  gs_stagesurf_t* stagesurface = nullptr;
  gs_texrender_t* texrender = nullptr;
  uint8_t* pixels = nullptr;  // the shown picture (frames.Shown())
  FramePair frames;
  uint64_t pixelsSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  player::PagePicture composed;  // the CPU drawing of the cell
  uint64_t composedSerial = 0;   // the camera picture it shows
  int unchangedPasses = 0;       // CPU passes in a row that found no newer picture
  // Standard mutexes need no set-up; kept for the reset rule of the callers.
  bool mutexReady = true;
};

}  // namespace device_player
