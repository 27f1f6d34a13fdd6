// Small helpers over the compositor's scenes: atomic updates inside the graphics
// context, item look-ups and the names of pool sources.
#pragma once

#include <obs.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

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
