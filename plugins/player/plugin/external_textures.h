// Pictures handed to the UI as external textures of the engine's texture
// registrar: pixel buffers (4 bytes a pixel, R G B A, rows packed) pulled through a
// provider whenever the UI draws. GPU-surface textures are not available here and
// their registration answers -1.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace engine {
class TextureRegistrar;
}

namespace player {

class ExternalTextures {
 public:
  // Returns the address of the first pixel (or a shared handle) and writes the
  // picture's size; null when there is no picture.
  using BufferProvider = std::function<void*(void* owner, int32_t* width, int32_t* height)>;
  // The UI no longer reads the picture last returned.
  using ReleaseCallback = std::function<void(void* owner)>;
  // Keeps the returned picture alive apart from the provider's lock.
  using RetainCallback = std::function<std::shared_ptr<void>(void* owner)>;

  ExternalTextures();
  ~ExternalTextures();  // unregisters every texture
  ExternalTextures(const ExternalTextures&) = delete;
  ExternalTextures& operator=(const ExternalTextures&) = delete;

  // The first registrar given is kept; later calls change nothing until it is
  // released. Taking one ends a shutdown set before.
  void SetTextureRegistrar(engine::TextureRegistrar* registrar);
  // The registrar goes (its engine ends): once this returns no call reaches it, the
  // textures registered with it are forgotten, and the next registrar given is kept.
  void ReleaseTextureRegistrar();
  // Set while the plugin shuts down: marking answers false from then on.
  void SetShuttingDown();

  int64_t RegisterSharedTexture(BufferProvider provider, void* owner, ReleaseCallback release);
  int64_t RegisterPixelBufferTexture(BufferProvider provider, void* owner, int32_t reserved, ReleaseCallback release);
  int64_t RegisterTexture(BufferProvider provider, void* owner, int32_t reserved, ReleaseCallback release,
                          RetainCallback retain);
  bool MarkTextureFrameAvailable(int64_t texture_id);
  // `done` runs with true once the UI let the texture go, or at once with false
  // for an unknown id. It must not call back into this object.
  bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done);
  void UnregisterAll();

  struct State;

 private:
  int64_t Register(bool gpu_surface, BufferProvider provider, void* owner, ReleaseCallback release,
                   RetainCallback retain);
  std::shared_ptr<State> state_;
};

}  // namespace player
