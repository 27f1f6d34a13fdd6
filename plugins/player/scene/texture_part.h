// What the compositor needs of the plugin's texture part: pixel-buffer textures
// for the UI, frame notices and unregistration with a completion. The plugin hands
// its implementation over after the compositor has started.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace player {

class TexturePart {
 public:
  // Gets the size the view would like and returns the first pixel (R G B A, rows
  // packed) with the picture's size; null when there is no picture. A non-null
  // answer is followed by the retain (a hold that keeps that picture valid until
  // the next pull, so that the pull copies nothing) and the release.
  using BufferProvider = std::function<void*(void* owner, int32_t* width, int32_t* height)>;
  using ReleaseCallback = std::function<void(void* owner)>;
  using RetainCallback = std::function<std::shared_ptr<void>(void* owner)>;

  virtual ~TexturePart() = default;
  // The texture id, negative on failure.
  virtual int64_t RegisterRetainedTexture(BufferProvider provider, void* owner, ReleaseCallback release,
                                          RetainCallback retain) = 0;
  virtual bool MarkTextureFrameAvailable(int64_t texture_id) = 0;
  // `done` runs once: true after the UI let the texture go, false for an unknown id.
  virtual bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) = 0;
};

}  // namespace player
