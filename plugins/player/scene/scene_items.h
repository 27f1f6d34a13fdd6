// Small helpers over the compositor's scenes: atomic updates inside the graphics
// context, item look-ups and the names of pool sources.
#pragma once

#include <graphics/matrix4.h>
#include <obs.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "layout_geometry/layout_geometry.h"

namespace player {

inline constexpr const char* kFreeSourcePrefix = "default_ppcs.";

// Runs `change(scene)` as one atomic update of the scene inside the graphics
// context, so that a render pass never sees a half-changed scene.
template <typename Change>
void UpdateSceneAtomically(obs_scene_t* scene, Change&& change) {
  using ChangeType = std::remove_reference_t<Change>;
  obs_enter_graphics();
  obs_scene_atomic_update(
      scene, [](void* data, obs_scene_t* target) { (*static_cast<ChangeType*>(data))(target); }, &change);
  obs_leave_graphics();
}

// Every item of a scene, in drawing order (no references taken).
inline std::vector<obs_sceneitem_t*> SceneItemsOf(obs_scene_t* scene) {
  std::vector<obs_sceneitem_t*> items;
  if (scene == nullptr) return items;
  obs_scene_enum_items(
      scene,
      [](obs_scene_t*, obs_sceneitem_t* item, void* data) {
        static_cast<std::vector<obs_sceneitem_t*>*>(data)->push_back(item);
        return true;
      },
      &items);
  return items;
}

// The scene's item that shows `source` (no reference taken), or null.
inline obs_sceneitem_t* ItemOfSource(obs_scene_t* scene, obs_source_t* source) {
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    if (obs_sceneitem_get_source(item) == source) return item;
  }
  return nullptr;
}

// The transform that draws an item's source (its own pixels) on the canvas, from
// the item's placement and the source's current size. The scene textures draw
// items themselves, so the scene's own transform upkeep (done while the scene
// draws itself) is not there to follow size changes. Our items are either placed
// (top-left alignment, no rotation, scale-inner bounds centred in the cell) or
// unbounded at their position and scale; anything else takes the scene's value.
inline void ItemDrawTransform(obs_sceneitem_t* item, matrix4* out) {
  obs_transform_info info;
  obs_sceneitem_get_info(item, &info);
  obs_source_t* source = obs_sceneitem_get_source(item);
  const float width = static_cast<float>(obs_source_get_width(source));
  const float height = static_cast<float>(obs_source_get_height(source));
  const bool plain = info.rot == 0.0f && info.alignment == (OBS_ALIGN_LEFT | OBS_ALIGN_TOP);
  matrix4_identity(out);
  if (plain && info.bounds_type == OBS_BOUNDS_NONE) {
    matrix4_scale3f(out, out, info.scale.x, info.scale.y, 1.0f);
    matrix4_translate3f(out, out, info.pos.x, info.pos.y, 0.0f);
    return;
  }
  if (plain && info.bounds_type == OBS_BOUNDS_SCALE_INNER && info.bounds_alignment == OBS_ALIGN_CENTER) {
    if (width <= 0.0f || height <= 0.0f) {
      matrix4_scale3f(out, out, 0.0f, 0.0f, 1.0f);
      return;
    }
    const float fit = std::min(info.bounds.x / width, info.bounds.y / height);
    matrix4_scale3f(out, out, fit, fit, 1.0f);
    matrix4_translate3f(out, out, info.pos.x + (info.bounds.x - width * fit) / 2.0f,
                        info.pos.y + (info.bounds.y - height * fit) / 2.0f, 0.0f);
    return;
  }
  obs_sceneitem_get_draw_transform(item, out);
}

// Places an item in a cell: the picture fitted into the cell's rectangle with its
// aspect kept, centred.
inline void PlaceItemInCell(obs_sceneitem_t* item, const layout_geometry::Rect& rect) {
  obs_transform_info info{};
  info.pos.x = rect.x;
  info.pos.y = rect.y;
  info.rot = 0.0f;
  info.scale.x = 1.0f;
  info.scale.y = 1.0f;
  info.alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
  info.bounds_type = OBS_BOUNDS_SCALE_INNER;
  info.bounds_alignment = OBS_ALIGN_CENTER;
  info.bounds.x = rect.w;
  info.bounds.y = rect.h;
  obs_sceneitem_set_info(item, &info);
}

// Adds a locked item of `source` placed in `rect` (no reference taken), or null.
inline obs_sceneitem_t* AddPlacedItem(obs_scene_t* scene, obs_source_t* source, const layout_geometry::Rect& rect) {
  obs_sceneitem_t* item = nullptr;
  if (scene == nullptr || source == nullptr) return nullptr;
  UpdateSceneAtomically(scene, [&](obs_scene_t* target) {
    item = obs_scene_add(target, source);
    if (item == nullptr) return;
    PlaceItemInCell(item, rect);
    obs_sceneitem_set_locked(item, true);
  });
  return item;
}

inline bool SourceHasType(obs_source_t* source, const char* type_id) {
  const char* id = source != nullptr ? obs_source_get_id(source) : nullptr;
  return id != nullptr && std::strcmp(id, type_id) == 0;
}

inline std::string SourceName(obs_source_t* source) {
  const char* name = source != nullptr ? obs_source_get_name(source) : nullptr;
  return name != nullptr ? name : "";
}

inline bool IsFreeSourceName(const std::string& name) { return name.rfind(kFreeSourcePrefix, 0) == 0; }

inline std::string StringSetting(obs_data_t* settings, const char* key) {
  const char* value = obs_data_get_string(settings, key);
  return value != nullptr ? value : "";
}

}  // namespace player
