// The engine's pixel-buffer textures: native code registers and marks frames, the
// app side subscribes and copies frames.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "engine/texture_registrar.h"
#include "ui_dispatcher.h"

namespace engine::detail {

class TextureRegistry : public TextureRegistrar, public TextureSource {
 public:
  explicit TextureRegistry(std::shared_ptr<UiDispatcher> dispatcher);
  ~TextureRegistry() override;

  int64_t RegisterTexture(TextureVariant* texture) override;
  bool MarkTextureFrameAvailable(int64_t texture_id) override;
  bool UnregisterTexture(int64_t texture_id, std::function<void()> callback = nullptr) override;

  int Subscribe(int64_t texture_id, FrameListener listener) override;
  void Unsubscribe(int subscription) override;
  const PixelBuffer* CopyFrame(int64_t texture_id, size_t width, size_t height) override;
  size_t RegisteredTextureCount() override;

  // Runs the unregister callbacks still waiting for the UI thread. UI thread.
  void RunPendingUnregisterCallbacks();

 private:
  void NotifyPending();

  std::shared_ptr<UiDispatcher> dispatcher_;

  // Shared with any thread.
  std::mutex mutex_;
  std::map<int64_t, PixelBufferTexture*> textures_;
  int64_t next_id_ = int64_t{1} << 32;  // above every live-cell id the player hands out
  std::set<int64_t> frames_pending_;  // marked, not yet notified (coalesced)
  std::vector<std::function<void()>> unregister_callbacks_;

  // UI thread only.
  struct Subscription {
    int64_t texture_id;
    FrameListener listener;
  };
  std::map<int, Subscription> subscriptions_;
  int next_subscription_ = 1;
  // Lets posted tasks notice that the registry is gone.
  std::shared_ptr<TextureRegistry*> self_;
};

}  // namespace engine::detail
