// Scene textures: the single-item texture, page textures and range textures, each
// a renderer on the compositor's ticks and a pixel-buffer texture of the UI; the
// texture cache through which device sources are found by id.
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

constexpr int32_t kKindKeepPipe = 0;
constexpr int32_t kKindPipeOff = 1;
constexpr int32_t kKindPipeOn = 2;

}  // namespace

void VideoLayoutManager::CacheTexture(int64_t id, obs_source_t* source) {
  std::lock_guard<std::mutex> guard(textureCacheMutex_);
  textureCache_[id] = source;
  SCENE_LOG(info, "Cached texture %lld with source %p", static_cast<long long>(id), static_cast<void*>(source));
}

void VideoLayoutManager::UncacheTexture(int64_t id) {
  std::lock_guard<std::mutex> guard(textureCacheMutex_);
  const auto it = textureCache_.find(id);
  if (it == textureCache_.end()) return;
  SCENE_LOG(info, "Uncached texture %lld with source %p", static_cast<long long>(id), static_cast<void*>(it->second));
  textureCache_.erase(it);
}

std::vector<std::shared_ptr<SceneRenderer>> VideoLayoutManager::CopyRenderers() {
  std::vector<std::shared_ptr<SceneRenderer>> copy;
  std::lock_guard<std::mutex> guard(rendererMapMutex_);
  for (const auto& entry : *renderers_) copy.push_back(entry.second);
  return copy;
}

void VideoLayoutManager::RefreshFreeSources(obs_scene_t* scene) {
  std::vector<obs_source_t*> free_sources;
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    obs_source_t* source = obs_sceneitem_get_source(item);
    if (IsFreeSourceName(SourceName(source))) free_sources.push_back(source);
  }
  for (obs_source_t* source : free_sources) corvane_source_user_func(source, nullptr, 0, 0, nullptr);
}

int64_t VideoLayoutManager::RegisterRendererPixelBuffer(const std::shared_ptr<SceneRenderer>& renderer) {
  // The texture is unregistered before its renderer ends (the renderer leaves the
  // table only in the unregistration's completion), so the raw pointer stays valid.
  SceneRenderer* raw = renderer.get();
  return RegisterRetainedTexture(
      [raw](void*, int32_t* width, int32_t* height) { return raw->PreparePixelBuffer(width, height); }, raw,
      [raw](void*) { raw->ReleasePixelBuffer(); }, [raw](void*) { return raw->RetainPixelBuffer(); });
}

// Scene textures would be shared GPU textures when the compositor and the UI used
// the same Direct3D adapter; here the gate is always closed and every scene
// texture is a pixel buffer.
int64_t VideoLayoutManager::RegisterSceneTexture(const std::shared_ptr<SceneRenderer>& renderer) {
  SCENE_LOG(warn, "[LiveSceneD3D11][Producer] shared texture adapter gate is disabled, fallback to PixelBuffer");
  return RegisterRendererPixelBuffer(renderer);
}

void VideoLayoutManager::EnterRenderer(const std::shared_ptr<SceneRenderer>& renderer, int64_t texture_id) {
  renderer->textureId = texture_id;
  obs_add_tick_callback(SceneRenderer::OnEngineTick, renderer.get());
  std::lock_guard<std::mutex> guard(rendererMapMutex_);
  (*renderers_)[texture_id] = renderer;
}

int64_t VideoLayoutManager::RenderScene(int32_t mode, int32_t layout_type, int64_t source_texture_id) {
  obs_scene_t* scene = nullptr;
  if (source_texture_id > 0) {
    obs_source_t* source = nullptr;
    {
      std::lock_guard<std::mutex> guard(textureCacheMutex_);
      const auto it = textureCache_.find(source_texture_id);
      if (it != textureCache_.end()) source = it->second;
    }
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
  mainRenderer_.reset();
  auto renderer = std::make_shared<SceneRenderer>(*this, mode, layout_type, scene);
  mainRenderer_ = renderer;
  const int64_t id = RegisterSceneTexture(renderer);
  if (id < 0) {
    SCENE_LOG(error, "Failed to register scene texture for mode %d layout %d", mode, layout_type);
    return id;
  }
  renderer->followsCurrentPage = true;
  renderer->active = true;
  EnterRenderer(renderer, id);
  SCENE_LOG(info, "Registered scene texture %lld for mode %d layout %d", static_cast<long long>(id), mode,
            layout_type);
  return id;
}

int64_t VideoLayoutManager::RenderRegisterScene2(int32_t mode, int32_t layout_type, int64_t page, int32_t kind) {
  if (!layout_geometry::IsLayoutType(layout_type) || static_cast<uint64_t>(page) > 255 ||
      static_cast<uint32_t>(mode) > 2) {
    SCENE_LOG(error, "Invalid parameters for RenderRegisterScene2: mode %d, layout_type %d, page_id %lld", mode,
              layout_type, static_cast<long long>(page));
    return -1;
  }
  int64_t& page_texture = pageTextureIds_[mode][layout_type][page];
  {
    std::lock_guard<std::mutex> guard(rendererMapMutex_);
    const int64_t existing = page_texture;
    if (existing > 0) {
      if (kind != kKindKeepPipe) {
        const auto it = renderers_->find(existing);
        if (it != renderers_->end()) {
          if (kind == kKindPipeOff) it->second->pipeDelivery = false;
          if (kind == kKindPipeOn) it->second->pipeDelivery = true;
          return existing;
        }
      } else {
        bool matched = false;
        for (const auto& entry : *renderers_) {
          SceneRenderer& renderer = *entry.second;
          if (renderer.rangeBase >= 0) continue;
          const bool is_page = renderer.textureId == existing;
          renderer.active = is_page;
          matched = matched || is_page;
        }
        if (matched) return existing;
      }
    }
  }
  obs_scene_t* scene = GetPageScene(layout_type, mode, page);
  if (scene == nullptr) {
    SCENE_LOG(error, "Failed to get scene for mode %d layout %d page %lld", mode, layout_type,
              static_cast<long long>(page));
    return -1;
  }
  RefreshFreeSources(scene);
  auto renderer = std::make_shared<SceneRenderer>(*this, mode, layout_type, scene);
  if (kind == kKindPipeOff) renderer->pipeDelivery = false;
  if (kind == kKindPipeOn) renderer->pipeDelivery = true;
  const int64_t id = RegisterSceneTexture(renderer);
  if (id < 0) {
    SCENE_LOG(error, "Failed to register scene2 texture for mode %d layout %d", mode, layout_type);
    return id;
  }
  renderer->active = true;
  EnterRenderer(renderer, id);
  {
    std::lock_guard<std::mutex> guard(rendererMapMutex_);
    page_texture = id;
  }
  SCENE_LOG(info, "Registered scene2 texture %lld for mode %d layout %d", static_cast<long long>(id), mode,
            layout_type);
  return id;
}

int64_t VideoLayoutManager::RenderRegisterRangeScene(int32_t mode, int32_t layout_type, int32_t base,
                                                     int32_t capacity, int32_t page, int32_t kind) {
  const int32_t cells = CellsOfLayout(layout_type);
  if (mode < 0 || mode > 2 || layout_type > 11 || cells < 1 || base < 0 || capacity < 1 ||
      static_cast<int64_t>(base) + capacity > maxPoolCount_ || page < 0) {
    SCENE_LOG(error, "Invalid range scene parameters: mode %d layout %d base %d capacity %d page %d", mode, layout_type,
              base, capacity, page);
    return -1;
  }
  if (static_cast<int64_t>(page) * cells >= capacity) return -1;
  const int32_t count = std::min(capacity - page * cells, cells);
  const int32_t first = base + page * cells;
  const std::string name = "Range.Scene_" + std::to_string(mode) + "-" + std::to_string(base) + "-" +
                           std::to_string(capacity) + "-" + std::to_string(layout_type) + "-" + std::to_string(page) +
                           "-" + std::to_string(nextSourceTextureId_.load());
  obs_scene_t* scene = obs_scene_create_private(name.c_str());
  if (scene == nullptr) return -1;
  auto renderer = std::make_shared<SceneRenderer>(*this, mode, layout_type, scene);
  renderer->ownedScene.reset(scene);
  renderer->rangeBase = first;
  {
    std::lock_guard<std::mutex> hold(renderer->lock);
    renderer->uiDelivery = false;
  }
  OBSDataAutoRelease background_settings = obs_data_create();
  obs_data_set_string(background_settings, "file", (dataPath_ + "empty.png").c_str());
  obs_data_set_bool(background_settings, "unload", false);
  OBSSourceAutoRelease background =
      obs_source_create_private(CORVANE_PICTURE_SOURCE_ID, "range_background", background_settings);
  if (background == nullptr) SCENE_LOG(warn, "Failed to create range scene empty background source");
  bool complete = true;
  {
    std::lock_guard<std::mutex> guard(sceneMutex_);
    for (int32_t cell = 0; cell < count && complete; ++cell) {
      obs_source_t* source = sources_[mode][first + cell];
      if (source == nullptr) {
        complete = false;
        break;
      }
      renderer->rangeBackgroundItems.push_back(background != nullptr ? AddToScene(scene, background, cell, layout_type)
                                                                     : nullptr);
      renderer->rangeCellItems.push_back(AddToScene(scene, source, cell, layout_type));
    }
  }
  if (!complete) return -1;
  EnsureGridOverlay(scene, layout_type, count);
  renderer->pipeDelivery = kind == kKindPipeOn;
  const int64_t id = RegisterRendererPixelBuffer(renderer);
  if (id < 0) return -1;
  renderer->active = true;
  EnterRenderer(renderer, id);
  SCENE_LOG(info, "Registered range scene texture %lld for mode %d layout %d base %d capacity %d page %d",
            static_cast<long long>(id), mode, layout_type, base, capacity, page);
  return id;
}

void VideoLayoutManager::UnRenderRegisterScene(int64_t texture_id, int64_t source_texture_id,
                                               std::function<void(bool)> done) {
  auto finish = [&done](bool result) {
    if (done) done(result);
  };
  if (texture_id < 0 && source_texture_id < 0) return finish(false);
  if (source_texture_id > 0) {
    obs_source_t* source = nullptr;
    {
      std::lock_guard<std::mutex> guard(textureCacheMutex_);
      const auto it = textureCache_.find(source_texture_id);
      if (it != textureCache_.end()) source = it->second;
    }
    if (source != nullptr) {
      SCENE_LOG(info, "Remove sceneitem texture %lld with source %p", static_cast<long long>(source_texture_id),
                static_cast<void*>(source));
      if (obs_sceneitem_t* item = ItemOfSource(singleItemScene_, source)) {
        UpdateSceneAtomically(singleItemScene_, [item](obs_scene_t*) { obs_sceneitem_remove(item); });
      }
    }
  }
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(rendererMapMutex_);
    const auto it = renderers_->find(texture_id);
    if (it != renderers_->end()) {
      found = true;
      obs_remove_tick_callback(SceneRenderer::OnEngineTick, it->second.get());
    }
  }
  if (!found) return finish(false);
  UnregisterTexture(texture_id, [this, texture_id, done = std::move(done)](bool result) {
    std::shared_ptr<SceneRenderer> ended;
    {
      std::lock_guard<std::mutex> guard(rendererMapMutex_);
      const auto it = renderers_->find(texture_id);
      if (it != renderers_->end()) {
        ended = it->second;
        renderers_->erase(it);
        SCENE_LOG(info, "Unregistered scene texture %lld", static_cast<long long>(texture_id));
      }
      if (ended == nullptr || !ended->followsCurrentPage) {
        bool cleared = false;
        for (auto& types : pageTextureIds_) {
          for (auto& pages : types) {
            const auto entry = std::find(pages.begin(), pages.end(), texture_id);
            if (entry != pages.end()) {
              *entry = -1;
              cleared = true;
              break;
            }
          }
          if (cleared) break;
        }
      }
    }
    ended.reset();  // the last hold usually ends the renderer here, outside the table lock
    if (done) done(result);
  });
}

bool VideoLayoutManager::SetRenderSceneSendFrameEnabled(int64_t texture_id, bool enabled) {
  std::lock_guard<std::mutex> guard(rendererMapMutex_);
  const auto it = renderers_->find(texture_id);
  if (it == renderers_->end()) return false;
  it->second->pipeDelivery = enabled;
  return true;
}

}  // namespace player
