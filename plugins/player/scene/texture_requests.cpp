// The manager's scene-texture requests: the single-item texture, page textures
// and range textures, each a renderer over one of its scenes entered into the
// scene textures.
#include <obs.h>
#include <obs.hpp>

#include <algorithm>
#include <string>

#include "scene/scene_items.h"
#include "scene/scene_log.h"
#include "scene/scene_renderer.h"
#include "scene/source_entry.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

// Free sources of a scene show their placeholder again from its first picture.
void RefreshFreeSources(obs_scene_t* scene) {
  // The sources are gathered first, so the user function is called only after the walk over the
  // scene's items has ended. The pointers are borrowed; no reference is taken here.
  std::vector<obs_source_t*> free_sources;
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    obs_source_t* source = obs_sceneitem_get_source(item);
    if (IsFreeSourceName(SourceName(source))) free_sources.push_back(source);
  }
  for (obs_source_t* source : free_sources) corvane_source_user_func(source, nullptr, 0, 0, nullptr);
}

}  // namespace

// Scene textures would be shared GPU textures when the compositor and the UI used
// the same Direct3D adapter; here the gate is always closed and every scene
// texture is a pixel buffer.
int64_t VideoLayoutManager::EnterRenderer(const std::shared_ptr<SceneRenderer>& renderer) {
  // A range renderer carries its first pool position here, zero or more, and so passes without the
  // notice. The test affects only the log: both kinds take the same entry below, and a negative id
  // from it goes back to the caller.
  if (renderer->rangeBase < 0) {
    SCENE_LOG(warn, "[LiveSceneD3D11][Producer] shared texture adapter gate is disabled, fallback to PixelBuffer");
  }
  return textures_.Enter(renderer);
}

int64_t VideoLayoutManager::RenderScene(std::optional<int32_t> wanted_mode, int32_t layout_type,
                                        int64_t source_texture_id) {
  const int32_t mode = wanted_mode.value_or(currentMode());
  obs_scene_t* scene = nullptr;
  // Zero or a negative id means that no source was asked for. An id without a cached source is no
  // error either: the current page's scene is used.
  if (source_texture_id > 0) {
    obs_source_t* source = textures_.Cached(source_texture_id);
    if (source != nullptr) {
      if (ItemOfSource(singleItemScene_, source) != nullptr) {
        SCENE_LOG(info, "Source %p already in single_item_scene", static_cast<void*>(source));
      } else if (AddToScene(singleItemScene_, source, 0, 0) != nullptr) {
        scene = singleItemScene_;
      }
    }
  }
  if (scene == nullptr) scene = GetCurrentPageScene(layout_type, mode);
  if (scene == nullptr) {
    SCENE_LOG(error, "Failed to get scene for mode %d layout %d", mode, layout_type);
    return -1;
  }
  RefreshFreeSources(scene);
  auto renderer = std::make_shared<SceneRenderer>(*this, mode, layout_type, scene);
  renderer->followsCurrentPage = true;
  textures_.KeepMainRenderer(renderer);
  const int64_t id = EnterRenderer(renderer);
  if (id < 0) {
    SCENE_LOG(error, "Failed to register scene texture for mode %d layout %d", mode, layout_type);
    return id;
  }
  SCENE_LOG(info, "Registered scene texture %lld for mode %d layout %d", static_cast<long long>(id), mode, layout_type);
  return id;
}

// Looks first for a texture already entered for the same mode, layout type, page and kind, and
// builds a renderer only when there is none, so repeated requests can share one texture.
int64_t VideoLayoutManager::RenderRegisterScene2(int32_t mode, int32_t layout_type, int64_t page, int32_t kind) {
  // The unsigned casts reject negative values together with too large ones: page -1 becomes the
  // largest 64-bit number and fails the 255 limit, and mode -1 fails the limit of 2 in the same
  // way. The page therefore fits the 32-bit index made below.
  if (!layout_geometry::IsLayoutType(layout_type) || static_cast<uint64_t>(page) > 255 ||
      static_cast<uint32_t>(mode) > 2) {
    SCENE_LOG(error, "Invalid parameters for RenderRegisterScene2: mode %d, layout_type %d, page_id %lld", mode,
              layout_type, static_cast<long long>(page));
    return -1;
  }
  const int32_t page_index = static_cast<int32_t>(page);
  const int64_t existing = textures_.ReusePageTexture(mode, layout_type, page_index, kind);
  if (existing > 0) return existing;
  obs_scene_t* scene = GetPageScene(layout_type, mode, page);
  if (scene == nullptr) {
    SCENE_LOG(error, "Failed to get scene for mode %d layout %d page %lld", mode, layout_type,
              static_cast<long long>(page));
    return -1;
  }
  RefreshFreeSources(scene);
  auto renderer = std::make_shared<SceneRenderer>(*this, mode, layout_type, scene);
  // Any other kind keeps the renderer's own default for pipeDelivery.
  if (kind == kKindPipeOff) renderer->pipeDelivery = false;
  if (kind == kKindPipeOn) renderer->pipeDelivery = true;
  const int64_t id = EnterRenderer(renderer);
  if (id < 0) {
    SCENE_LOG(error, "Failed to register scene2 texture for mode %d layout %d", mode, layout_type);
    return id;
  }
  // Recorded only after a successful entry, so that a failed one leaves no id behind for the reuse
  // lookup above.
  textures_.SetPageTexture(mode, layout_type, page_index, id);
  SCENE_LOG(info, "Registered scene2 texture %lld for mode %d layout %d", static_cast<long long>(id), mode,
            layout_type);
  return id;
}

// Shows one page of a slice of the pool, positions base to base + capacity - 1, in a scene made
// for this texture alone. Each call builds a new scene; unlike page textures, nothing is looked up
// for reuse.
int64_t VideoLayoutManager::RenderRegisterRangeScene(int32_t mode, int32_t layout_type, int32_t base, int32_t capacity,
                                                     int32_t page, int32_t kind) {
  const int32_t cells = CellsOfLayout(layout_type);
  // The sum is taken in 64 bits because base and capacity come from the caller and could overflow
  // 32 bits before the comparison with the pool's size.
  if (mode < 0 || mode > 2 || layout_type > 11 || cells < 1 || base < 0 || capacity < 1 ||
      static_cast<int64_t>(base) + capacity > pool().maxCount() || page < 0) {
    SCENE_LOG(error, "Invalid range scene parameters: mode %d layout %d base %d capacity %d page %d", mode, layout_type,
              base, capacity, page);
    return -1;
  }
  // A page that starts behind the slice is refused. The 64-bit product also proves that page *
  // cells is below capacity, so the 32-bit products that follow cannot overflow.
  if (static_cast<int64_t>(page) * cells >= capacity) return -1;
  // The last page may be partly filled. With base 16, capacity 10 and 4 cells, page 2 starts at
  // offset 8, so count is min(10 - 8, 4) = 2 and first is 16 + 8 = 24.
  const int32_t count = std::min(capacity - page * cells, cells);
  const int32_t first = base + page * cells;
  const std::string name = "Range.Scene_" + std::to_string(mode) + "-" + std::to_string(base) + "-" +
                           std::to_string(capacity) + "-" + std::to_string(layout_type) + "-" + std::to_string(page) +
                           "-" + std::to_string(nextSourceTextureId().load());
  obs_scene_t* scene = obs_scene_create_private(name.c_str());
  if (scene == nullptr) return -1;
  auto renderer = std::make_shared<SceneRenderer>(*this, mode, layout_type, scene);
  // From here the renderer owns the scene, so each early return below releases both.
  renderer->ownedScene.reset(scene);
  // The zoom drawing computes a cell's pool position as rangeBase plus its index in
  // rangeCellItems, so this must be the page's first position and not the slice's base.
  renderer->rangeBase = first;
  {
    std::lock_guard<std::mutex> hold(renderer->lock);
    renderer->uiDelivery = false;
  }
  OBSDataAutoRelease background_settings = obs_data_create();
  obs_data_set_string(background_settings, "file", (dataPath() + "empty.png").c_str());
  obs_data_set_bool(background_settings, "unload", false);
  // One background source serves all cells. This handle gives up its reference at the end of the
  // function; the scene items hold their own.
  OBSSourceAutoRelease background =
      obs_source_create_private(CORVANE_PICTURE_SOURCE_ID, "range_background", background_settings);
  if (background == nullptr) SCENE_LOG(warn, "Failed to create range scene empty background source");
  for (int32_t cell = 0; cell < count; ++cell) {
    obs_source_t* source = pool().At(mode, first + cell);
    if (source == nullptr) return -1;
    // Added before the camera item of the same cell, since libobs draws later items on top. A null
    // is stored when there is no background, which keeps this list's indexes equal to the cell
    // numbers.
    renderer->rangeBackgroundItems.push_back(background != nullptr ? AddToScene(scene, background, cell, layout_type)
                                                                   : nullptr);
    renderer->rangeCellItems.push_back(AddToScene(scene, source, cell, layout_type));
  }
  EnsureGridOverlay(scene, layout_type, count);
  // Here any kind other than kKindPipeOn turns the pipe off, whereas a page texture would keep the
  // default.
  renderer->pipeDelivery = kind == kKindPipeOn;
  const int64_t id = EnterRenderer(renderer);
  if (id < 0) return -1;
  SCENE_LOG(info, "Registered range scene texture %lld for mode %d layout %d base %d capacity %d page %d",
            static_cast<long long>(id), mode, layout_type, base, capacity, page);
  return id;
}

void VideoLayoutManager::UnRenderRegisterScene(int64_t texture_id, int64_t source_texture_id,
                                               std::function<void(bool)> done) {
  // With neither id given there is nothing to remove, and the completion is answered at once with
  // false.
  if (texture_id < 0 && source_texture_id < 0) {
    if (done) done(false);
    return;
  }
  if (source_texture_id > 0) {
    if (obs_source_t* source = textures_.Cached(source_texture_id)) {
      SCENE_LOG(info, "Remove sceneitem texture %lld with source %p", static_cast<long long>(source_texture_id),
                static_cast<void*>(source));
      if (obs_sceneitem_t* item = ItemOfSource(singleItemScene_, source)) {
        UpdateSceneAtomically(singleItemScene_, [item](obs_scene_t*) { obs_sceneitem_remove(item); });
      }
    }
  }
  // The completion is moved on, so from here the scene textures answer it; this method must not
  // call it as well.
  textures_.Remove(texture_id, std::move(done));
}

}  // namespace player
