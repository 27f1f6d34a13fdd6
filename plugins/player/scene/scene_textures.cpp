#include "scene/scene_textures.h"

#include <obs.h>

#include <algorithm>
#include <utility>

#include "scene/scene_log.h"
#include "scene/scene_renderer.h"
#include "scene/texture_part.h"

namespace player {

namespace {

bool ValidPage(int32_t mode, int32_t layout_type, int32_t page) {
  return mode >= 0 && mode < SceneTextures::kModes && layout_geometry::IsLayoutType(layout_type) && page >= 0 &&
         page < SceneTextures::kPages;
}

}  // namespace

SceneTextures::SceneTextures()
    : table_(std::make_shared<Table>()), passes_([this](obs_source_t* source) {
        for (const std::shared_ptr<SceneRenderer>& renderer : Copy()) renderer->RenderAtOnce(source);
      }) {
  for (auto& modes : table_->pageIds) {
    for (auto& types : modes) types.fill(-1);
  }
}

SceneTextures::~SceneTextures() {
  passes_.Stop();  // no pass runs from here on
  std::unordered_map<int64_t, std::shared_ptr<SceneRenderer>> left;
  {
    std::lock_guard<std::mutex> guard(table_->mutex);
    left.swap(table_->renderers);
    mainRenderer_.reset();
  }
  const std::shared_ptr<TexturePart> texture_part = part();
  for (auto& [id, renderer] : left) {
    obs_remove_tick_callback(SceneRenderer::OnEngineTick, renderer.get());
    if (texture_part != nullptr) {
      (void)texture_part->UnregisterTexture(id, [kept = renderer](bool) {});
    }
  }
}

void SceneTextures::SetTexturePart(std::shared_ptr<TexturePart> texture_part) {
  std::lock_guard<std::mutex> guard(partMutex_);
  if (part_ != nullptr || texture_part == nullptr) return;
  part_ = std::move(texture_part);
  shuttingDown_ = false;
}

void SceneTextures::ReleaseTexturePart(const std::shared_ptr<TexturePart>& texture_part) {
  std::lock_guard<std::mutex> guard(partMutex_);
  if (part_ == texture_part) part_ = nullptr;
}

std::shared_ptr<TexturePart> SceneTextures::part() const {
  std::lock_guard<std::mutex> guard(partMutex_);
  return part_;
}

int64_t SceneTextures::RegisterDeviceTexture(std::function<void*(void*, int32_t*, int32_t*)> provider, void* owner,
                                             std::function<void(void*)> release,
                                             std::function<std::shared_ptr<void>(void*)> retain) {
  const std::shared_ptr<TexturePart> texture_part = part();
  if (texture_part == nullptr) return -1;
  return texture_part->RegisterRetainedTexture(std::move(provider), owner, std::move(release), std::move(retain));
}

bool SceneTextures::UnregisterDeviceTexture(int64_t texture_id, std::function<void(bool)> done) {
  const std::shared_ptr<TexturePart> texture_part = part();
  if (texture_part == nullptr) {
    if (done) done(false);
    return false;
  }
  return texture_part->UnregisterTexture(texture_id, std::move(done));
}

bool SceneTextures::MarkTextureFrameAvailable(int64_t texture_id) {
  if (shuttingDown_) return false;
  const std::shared_ptr<TexturePart> texture_part = part();
  return texture_part != nullptr && texture_part->MarkTextureFrameAvailable(texture_id);
}

// The texture is unregistered before its renderer ends (the renderer leaves the
// table only in the unregistration's completion), so the raw pointer stays valid.
// Scene textures would be shared GPU textures when the compositor and the UI used
// the same Direct3D adapter; here every scene texture is a pixel buffer.
int64_t SceneTextures::Register(SceneRenderer* renderer) {
  const std::shared_ptr<TexturePart> texture_part = part();
  if (texture_part == nullptr) return -1;
  return texture_part->RegisterRetainedTexture(
      [renderer](void*, int32_t* width, int32_t* height) { return renderer->PreparePixelBuffer(width, height); },
      renderer, [renderer](void*) { renderer->ReleasePixelBuffer(); },
      [renderer](void*) { return renderer->RetainPixelBuffer(); });
}

int64_t SceneTextures::Enter(const std::shared_ptr<SceneRenderer>& renderer) {
  const int64_t id = Register(renderer.get());
  if (id < 0) return id;
  renderer->textureId = id;
  renderer->active = true;
  {
    std::lock_guard<std::mutex> guard(table_->mutex);
    table_->renderers[id] = renderer;
  }
  obs_add_tick_callback(SceneRenderer::OnEngineTick, renderer.get());
  return id;
}

void SceneTextures::PassAtOnce(int64_t texture_id) {
  passes_.Post([this, texture_id] {
    if (const std::shared_ptr<SceneRenderer> renderer = Find(texture_id)) renderer->RenderAtOnce(nullptr);
  });
}

void SceneTextures::Remove(int64_t texture_id, std::function<void(bool)> done) {
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(table_->mutex);
    const auto it = table_->renderers.find(texture_id);
    if (it != table_->renderers.end()) {
      found = true;
      obs_remove_tick_callback(SceneRenderer::OnEngineTick, it->second.get());
    }
  }
  const std::shared_ptr<TexturePart> texture_part = found ? part() : nullptr;
  if (texture_part == nullptr) {
    if (done) done(false);
    return;
  }
  (void)texture_part->UnregisterTexture(
      texture_id, [weak = std::weak_ptr<Table>(table_), texture_id, done = std::move(done)](bool result) {
        std::shared_ptr<SceneRenderer> ended;
        if (const std::shared_ptr<Table> table = weak.lock()) {
          std::lock_guard<std::mutex> guard(table->mutex);
          const auto it = table->renderers.find(texture_id);
          if (it != table->renderers.end()) {
            ended = it->second;
            table->renderers.erase(it);
            SCENE_LOG(info, "Unregistered scene texture %lld", static_cast<long long>(texture_id));
          }
          if (ended == nullptr || !ended->followsCurrentPage) {
            for (auto& types : table->pageIds) {
              for (auto& pages : types) std::replace(pages.begin(), pages.end(), texture_id, int64_t{-1});
            }
          }
        }
        ended.reset();  // the last hold usually ends the renderer here, outside the table lock
        if (done) done(result);
      });
}

std::shared_ptr<SceneRenderer> SceneTextures::Find(int64_t texture_id) const {
  std::lock_guard<std::mutex> guard(table_->mutex);
  const auto it = table_->renderers.find(texture_id);
  return it != table_->renderers.end() ? it->second : nullptr;
}

std::vector<std::shared_ptr<SceneRenderer>> SceneTextures::Copy() const {
  std::vector<std::shared_ptr<SceneRenderer>> copy;
  std::lock_guard<std::mutex> guard(table_->mutex);
  for (const auto& entry : table_->renderers) copy.push_back(entry.second);
  return copy;
}

void SceneTextures::ForEach(const std::function<void(SceneRenderer&)>& visit) const {
  std::lock_guard<std::mutex> guard(table_->mutex);
  for (const auto& entry : table_->renderers) visit(*entry.second);
}

void SceneTextures::KeepMainRenderer(std::shared_ptr<SceneRenderer> renderer) {
  std::shared_ptr<SceneRenderer> before;
  {
    std::lock_guard<std::mutex> guard(table_->mutex);
    before = std::exchange(mainRenderer_, std::move(renderer));
  }
}

int64_t SceneTextures::ReusePageTexture(int32_t mode, int32_t layout_type, int32_t page, int32_t kind) {
  if (!ValidPage(mode, layout_type, page)) return -1;
  std::lock_guard<std::mutex> guard(table_->mutex);
  const int64_t existing = table_->pageIds[mode][layout_type][page];
  if (existing <= 0) return -1;
  if (kind != kKindKeepPipe) {
    const auto it = table_->renderers.find(existing);
    if (it == table_->renderers.end()) return -1;
    if (kind == kKindPipeOff) it->second->pipeDelivery = false;
    if (kind == kKindPipeOn) it->second->pipeDelivery = true;
    return existing;
  }
  bool matched = false;
  for (const auto& entry : table_->renderers) {
    SceneRenderer& renderer = *entry.second;
    if (renderer.rangeBase >= 0) continue;
    const bool is_page = renderer.textureId == existing;
    renderer.active = is_page;
    matched = matched || is_page;
  }
  return matched ? existing : -1;
}

void SceneTextures::SetPageTexture(int32_t mode, int32_t layout_type, int32_t page, int64_t texture_id) {
  if (!ValidPage(mode, layout_type, page)) return;
  std::lock_guard<std::mutex> guard(table_->mutex);
  table_->pageIds[mode][layout_type][page] = texture_id;
}

bool SceneTextures::SetSendFrameEnabled(int64_t texture_id, bool enabled) {
  std::lock_guard<std::mutex> guard(table_->mutex);
  const auto it = table_->renderers.find(texture_id);
  if (it == table_->renderers.end()) return false;
  it->second->pipeDelivery = enabled;
  return true;
}

bool SceneTextures::AddPipeConsumer(int64_t texture_id, std::shared_ptr<ipc::IpcSession> session, bool shared) {
  std::lock_guard<std::mutex> guard(table_->mutex);
  const auto it = table_->renderers.find(texture_id);
  if (it == table_->renderers.end()) return false;
  return it->second->pipe().AddPipeConsumer(std::move(session), shared);
}

void SceneTextures::RemovePipeSession(uint64_t session_id) {
  std::lock_guard<std::mutex> guard(table_->mutex);
  for (const auto& entry : table_->renderers) entry.second->pipe().RemoveSession(session_id);
}

void SceneTextures::Cache(int64_t id, obs_source_t* source) {
  std::lock_guard<std::mutex> guard(cacheMutex_);
  cache_[id] = source;
  SCENE_LOG(info, "Cached texture %lld with source %p", static_cast<long long>(id), static_cast<void*>(source));
}

void SceneTextures::Uncache(int64_t id) {
  std::lock_guard<std::mutex> guard(cacheMutex_);
  const auto it = cache_.find(id);
  if (it == cache_.end()) return;
  SCENE_LOG(info, "Uncached texture %lld with source %p", static_cast<long long>(id), static_cast<void*>(it->second));
  cache_.erase(it);
}

obs_source_t* SceneTextures::Cached(int64_t id) const {
  std::lock_guard<std::mutex> guard(cacheMutex_);
  const auto it = cache_.find(id);
  return it != cache_.end() ? it->second : nullptr;
}

}  // namespace player
