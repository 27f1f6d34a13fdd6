/*
 * Registers picture sources with the engine's texture registrar and serves its pulls. Marking a
 * frame notifies the registrar; the engine then calls CopyPixels, which clears the mark and asks
 * the provider for the picture. The state sits in a shared block, so unregister callbacks can
 * finish after the owning object is gone. Where both locks are needed, registrarUse is taken
 * before the textures lock, and the textures lock is never held during a call into the registrar,
 * whose callbacks take it themselves.
 */
#include "plugin/external_textures.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "engine/texture_registrar.h"
#include "plugin/player_log.h"

namespace player {

namespace {

// One registered texture: the user's callables and what the registrar was given.
class ExternalTexture {
 public:
  ExternalTexture(bool gpu_surface, ExternalTextures::BufferProvider provider, void* owner,
                  ExternalTextures::ReleaseCallback release, ExternalTextures::RetainCallback retain)
      : provider_(std::move(provider)), owner_(owner), release_(std::move(release)), retain_(std::move(retain)) {
    if (gpu_surface) {
      variant_ = engine::GpuSurfaceTexture{};
    } else {
      // The callback captures this, and the registrar is given the address of variant_, so the
      // object must not move while registered; the map therefore holds it by unique_ptr.
      variant_ = engine::PixelBufferTexture([this](size_t w, size_t h) { return CopyPixels(w, h); });
    }
  }

  engine::TextureVariant* variant() { return &variant_; }
  // True from a mark until the next pull, so that marks in between share one notice.
  std::atomic<bool> framePending{false};

 private:
  void Release() {
    if (release_) release_(owner_);
  }

  const engine::PixelBuffer* CopyPixels(size_t requested_width, size_t requested_height) {
    // Cleared before the provider is asked, so a frame marked while this pull is under way raises
    // a new notice instead of being lost.
    framePending = false;
    try {
      int32_t width = static_cast<int32_t>(requested_width);
      int32_t height = static_cast<int32_t>(requested_height);
      // Width and height go in as the requested size and come back as the size of the picture.
      void* pixels = provider_(owner_, &width, &height);
      // No picture was handed out, so there is nothing to release.
      if (pixels == nullptr) return nullptr;
      if (width <= 0 || height <= 0) {
        Release();
        return nullptr;
      }
      width_ = width;
      height_ = height;
      // Widened to size_t before multiplying, so the product is not formed in 32 bits. A picture
      // of 1920 by 1080 takes 8294400 bytes.
      const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
      if (!retain_) {
        // The engine reads the buffer after this call returns; the provider's
        // picture may change once released, so the pixels are copied first.
        staging_.resize(bytes);
        std::memcpy(staging_.data(), pixels, bytes);
        Release();
        buffer_ = engine::PixelBuffer{staging_.data(), static_cast<size_t>(width), static_cast<size_t>(height)};
        return &buffer_;
      }
      if (!release_) {
        PLAYER_LOG(error, "Retained pixel buffer is missing its source release callback");
        return nullptr;
      }
      // The hold is taken before Release, since after Release the source may reuse the picture.
      // This path copies no pixels.
      std::shared_ptr<void> kept = retain_(owner_);
      if (!kept) {
        Release();
        PLAYER_LOG(warn, "Failed to retain pixel buffer lifetime");
        return nullptr;
      }
      // Assigning also lets go of the picture from the previous pull, so the buffer returned then
      // must no longer be read.
      retained_ = std::move(kept);  // the picture stays valid until the next pull
      Release();
      buffer_ = engine::PixelBuffer{static_cast<const uint8_t*>(pixels), static_cast<size_t>(width),
                                    static_cast<size_t>(height)};
      return &buffer_;
    } catch (const std::exception& e) {
      Release();
      // The failure ends here as a missing frame and does not travel on into the engine.
      PLAYER_LOG(warn, "Pixel buffer callback failed: %s", e.what());
      return nullptr;
    }
  }

  ExternalTextures::BufferProvider provider_;
  void* owner_;
  ExternalTextures::ReleaseCallback release_;
  ExternalTextures::RetainCallback retain_;
  engine::TextureVariant variant_{engine::GpuSurfaceTexture{}};
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> staging_;
  std::shared_ptr<void> retained_;
  engine::PixelBuffer buffer_;
};

}  // namespace

// Held by shared pointer: a registrar callback that arrives after ExternalTextures is destroyed
// still finds the map and its lock.
struct ExternalTextures::State {
  std::mutex lock;  // guards textures
  // Held shared by every call into the registrar, and exclusively while it is released,
  // so that a device thread never calls a registrar whose engine is gone.
  std::shared_mutex registrarUse;
  std::atomic<engine::TextureRegistrar*> registrar{nullptr};
  std::atomic<bool> shuttingDown{false};
  std::map<int64_t, std::unique_ptr<ExternalTexture>> textures;
};

ExternalTextures::ExternalTextures() : state_(std::make_shared<State>()) {}

ExternalTextures::~ExternalTextures() { UnregisterAll(); }

void ExternalTextures::SetTextureRegistrar(engine::TextureRegistrar* registrar) {
  if (registrar == nullptr) return;
  std::unique_lock<std::shared_mutex> use(state_->registrarUse);
  engine::TextureRegistrar* none = nullptr;
  // The exchange succeeds only from null, so a registrar that is turned away does not end a
  // shutdown either.
  if (state_->registrar.compare_exchange_strong(none, registrar)) state_->shuttingDown = false;
}

void ExternalTextures::ReleaseTextureRegistrar() {
  // Declared outside the locked scope, so the textures and the callables they hold are destroyed
  // after both locks are released. The exclusive lock waits for registrar calls already in
  // progress.
  std::map<int64_t, std::unique_ptr<ExternalTexture>> forgotten;
  {
    std::unique_lock<std::shared_mutex> use(state_->registrarUse);
    state_->registrar = nullptr;
    std::lock_guard<std::mutex> guard(state_->lock);
    forgotten.swap(state_->textures);
  }
}

void ExternalTextures::SetShuttingDown() { state_->shuttingDown = true; }

int64_t ExternalTextures::Register(bool gpu_surface, BufferProvider provider, void* owner, ReleaseCallback release,
                                   RetainCallback retain) {
  std::shared_lock<std::shared_mutex> use(state_->registrarUse);
  engine::TextureRegistrar* registrar = state_->registrar.load();
  if (registrar == nullptr || !provider) return -1;
  auto texture =
      std::make_unique<ExternalTexture>(gpu_surface, std::move(provider), owner, std::move(release), std::move(retain));
  // The id comes from the registrar, so the texture can enter the map only afterwards. If the id
  // is negative, the texture is freed on return and the caller gets that id.
  const int64_t id = registrar->RegisterTexture(texture->variant());
  if (id < 0) {
    if (gpu_surface) PLAYER_LOG(warn, "[LiveExtensionD3D11][FluxorTexture] failed to register shared texture");
    return id;
  }
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->textures[id] = std::move(texture);
  }
  if (gpu_surface) PLAYER_LOG(info, "[LiveExtensionD3D11][FluxorTexture] registered textureId=%lld", (long long)id);
  return id;
}

int64_t ExternalTextures::RegisterSharedTexture(BufferProvider provider, void* owner, ReleaseCallback release) {
  return Register(true, std::move(provider), owner, std::move(release), nullptr);
}

int64_t ExternalTextures::RegisterPixelBufferTexture(BufferProvider provider, void* owner, int32_t,
                                                     ReleaseCallback release) {
  return Register(false, std::move(provider), owner, std::move(release), nullptr);
}

int64_t ExternalTextures::RegisterTexture(BufferProvider provider, void* owner, int32_t, ReleaseCallback release,
                                          RetainCallback retain) {
  // This path hands out the source's own pixels, so it needs retain to keep them and release to
  // give the source back.
  if (!release || !retain) return -1;
  return Register(false, std::move(provider), owner, std::move(release), std::move(retain));
}

bool ExternalTextures::MarkTextureFrameAvailable(int64_t texture_id) {
  std::shared_lock<std::shared_mutex> use(state_->registrarUse);
  engine::TextureRegistrar* registrar = state_->registrar.load();
  if (state_->shuttingDown || registrar == nullptr) return false;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    const auto it = state_->textures.find(texture_id);
    if (it == state_->textures.end()) return false;
    bool idle = false;
    // A mark that is still pending answers true without calling the registrar: three marks before
    // one pull give one notice.
    if (!it->second->framePending.compare_exchange_strong(idle, true)) return true;  // one notice at a time
  }
  if (registrar->MarkTextureFrameAvailable(texture_id)) return true;
  // A refused notice must be undone, or framePending would stay true and later marks would return
  // early without reaching the engine. The texture is looked up again because the lock was
  // released in between and it may be gone.
  std::lock_guard<std::mutex> guard(state_->lock);
  const auto it = state_->textures.find(texture_id);
  if (it != state_->textures.end()) it->second->framePending = false;
  return false;
}

bool ExternalTextures::UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) {
  std::shared_lock<std::shared_mutex> use(state_->registrarUse);
  engine::TextureRegistrar* registrar = state_->registrar.load();
  bool known = false;
  if (registrar != nullptr) {
    std::lock_guard<std::mutex> guard(state_->lock);
    known = state_->textures.find(texture_id) != state_->textures.end();
  }
  if (!known) {
    // Released first, so that done does not run while the registrar is held in use.
    use.unlock();
    if (done) done(false);
    return false;
  }
  // The entry stays in the map until the registrar calls back, as the engine may still pull from
  // it. The callback runs done with the textures lock held, so a call from done into this object
  // would deadlock on it.
  registrar->UnregisterTexture(texture_id, [state = state_, texture_id, done = std::move(done)] {
    std::lock_guard<std::mutex> guard(state->lock);
    state->textures.erase(texture_id);
    if (done) done(true);
  });
  return true;
}

void ExternalTextures::UnregisterAll() {
  std::shared_lock<std::shared_mutex> use(state_->registrarUse);
  engine::TextureRegistrar* registrar = state_->registrar.load();
  std::vector<int64_t> ids;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    // The ids are copied first because a callback may run during UnregisterTexture; it takes this
    // lock and erases from the map, which would break a walk over the map itself.
    for (const auto& entry : state_->textures) ids.push_back(entry.first);
  }
  if (registrar == nullptr) return;
  for (int64_t id : ids) {
    registrar->UnregisterTexture(id, [state = state_, id] {
      std::lock_guard<std::mutex> guard(state->lock);
      state->textures.erase(id);
    });
  }
}

}  // namespace player
