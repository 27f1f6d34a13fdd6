// The texture part over the engine's texture registrar: what the plugin hands
// the compositor, reduced to pixel buffers, for tests and benchmarks.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/texture_registrar.h"
#include "scene/texture_part.h"

namespace scenetest {

class EngineTexturePart : public player::TexturePart {
 public:
  explicit EngineTexturePart(engine::TextureRegistrar* registrar) : registrar_(registrar) {}

  int64_t RegisterRetainedTexture(BufferProvider provider, void* owner, ReleaseCallback release,
                                  RetainCallback retain) override {
    auto texture = std::make_unique<Texture>();
    Texture* raw = texture.get();
    raw->variant = engine::PixelBufferTexture([raw, provider, owner, release, retain](size_t w, size_t h) {
      int32_t width = static_cast<int32_t>(w);
      int32_t height = static_cast<int32_t>(h);
      void* pixels = provider(owner, &width, &height);
      if (pixels == nullptr) return static_cast<const engine::PixelBuffer*>(nullptr);
      raw->retained = retain(owner);  // the picture stays valid until the next pull
      release(owner);
      raw->buffer = engine::PixelBuffer{static_cast<const uint8_t*>(pixels), static_cast<size_t>(width),
                                        static_cast<size_t>(height)};
      return static_cast<const engine::PixelBuffer*>(&raw->buffer);
    });
    const int64_t id = registrar_->RegisterTexture(&raw->variant);
    if (id < 0) return id;
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->textures[id] = std::move(texture);
    return id;
  }

  bool MarkTextureFrameAvailable(int64_t texture_id) override {
    return registrar_->MarkTextureFrameAvailable(texture_id);
  }

  bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) override {
    {
      std::lock_guard<std::mutex> guard(state_->mutex);
      if (state_->textures.count(texture_id) == 0) {
        if (done) done(false);
        return false;
      }
    }
    // The registrar finishes later on the UI thread, possibly after this part
    // has ended with its manager: the callback keeps the textures alive itself.
    registrar_->UnregisterTexture(texture_id, [state = state_, texture_id, done] {
      {
        std::lock_guard<std::mutex> guard(state->mutex);
        state->textures.erase(texture_id);
      }
      if (done) done(true);
    });
    return true;
  }

 private:
  struct Texture {
    engine::TextureVariant variant{engine::GpuSurfaceTexture{}};
    std::shared_ptr<void> retained;
    engine::PixelBuffer buffer;
  };

  struct State {
    std::mutex mutex;
    std::map<int64_t, std::unique_ptr<Texture>> textures;
  };

  engine::TextureRegistrar* registrar_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace scenetest
