// Pixel-buffer textures produced by native code and shown by the app logic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>

namespace engine {

// RGBA, 8 bits per channel, rows packed (stride = width * 4).
struct PixelBuffer {
  const uint8_t* buffer = nullptr;
  size_t width = 0;
  size_t height = 0;
};

class PixelBufferTexture {
 public:
  // `copy` is called on the UI thread with the size the view would like; it returns
  // the newest frame (which must stay valid until the next call) or null for none.
  using CopyBufferCallback = std::function<const PixelBuffer*(size_t width, size_t height)>;
  explicit PixelBufferTexture(CopyBufferCallback copy) : copy_(std::move(copy)) {}
  const PixelBuffer* CopyPixelBuffer(size_t width, size_t height) const {
    return copy_ ? copy_(width, height) : nullptr;
  }

 private:
  CopyBufferCallback copy_;
};

// GPU-surface textures are not available on this platform; the variant keeps the
// place so that callers can ask and be told "unsupported".
struct GpuSurfaceTexture {};

using TextureVariant = std::variant<PixelBufferTexture, GpuSurfaceTexture>;

class TextureRegistrar {
 public:
  virtual ~TextureRegistrar() = default;
  // The texture must outlive its registration. Returns the new id (> 0), or -1 when
  // the kind is not supported (GPU surfaces). UI thread or any thread.
  virtual int64_t RegisterTexture(TextureVariant* texture) = 0;
  // Any thread. False for an unknown id.
  virtual bool MarkTextureFrameAvailable(int64_t texture_id) = 0;
  // Any thread. `callback` runs once on the UI thread after the texture is no longer
  // used (also for an unknown id). Returns false for an unknown id.
  virtual bool UnregisterTexture(int64_t texture_id, std::function<void()> callback = nullptr) = 0;
};

// What a view on the app side uses to show textures. UI thread only.
class TextureSource {
 public:
  virtual ~TextureSource() = default;
  using FrameListener = std::function<void()>;
  // Called on the UI thread whenever a frame of `texture_id` was marked available.
  // Returns a subscription id for Unsubscribe.
  virtual int Subscribe(int64_t texture_id, FrameListener listener) = 0;
  virtual void Unsubscribe(int subscription) = 0;
  // Asks the texture for its newest frame; null when none or unknown id.
  virtual const PixelBuffer* CopyFrame(int64_t texture_id, size_t width, size_t height) = 0;
  // How many textures are registered now (a source that keeps none says 0).
  virtual size_t RegisteredTextureCount() { return 0; }
};

}  // namespace engine
