/*
 * Keeps the table of registered textures and tells subscribers on the UI thread when a frame is
 * ready. Registering, marking and unregistering lock the mutex, so they may come from any thread;
 * marks and unregister callbacks are collected under it and handled by tasks posted to the
 * dispatcher. Subscriptions have no lock and belong to the UI thread. Listeners and callbacks run
 * with the mutex released, so they may call back into the registry.
 */
#include "texture_registry.h"

namespace engine::detail {

TextureRegistry::TextureRegistry(std::shared_ptr<UiDispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher)), self_(std::make_shared<TextureRegistry*>(this)) {}

// Tasks still queued share this cell; they find null in it and do nothing.
TextureRegistry::~TextureRegistry() { *self_ = nullptr; }

int64_t TextureRegistry::RegisterTexture(TextureVariant* texture) {
  // The stored pointer leads into the caller's variant, which must therefore stay alive and
  // unchanged while registered.
  auto* pixels = texture ? std::get_if<PixelBufferTexture>(texture) : nullptr;
  if (!pixels) return -1;  // GPU surfaces are not supported here
  std::lock_guard lock(mutex_);
  int64_t id = next_id_++;
  textures_[id] = pixels;
  return id;
}

bool TextureRegistry::MarkTextureFrameAvailable(int64_t texture_id) {
  bool first_mark = false;
  {
    std::lock_guard lock(mutex_);
    if (!textures_.count(texture_id)) return false;
    // Only the first mark since the last notification posts a task: three marks in a row give one
    // task and one call per listener.
    first_mark = frames_pending_.insert(texture_id).second;
  }
  if (first_mark) {
    dispatcher_->Post([self = self_] {
      if (*self) (*self)->NotifyPending();
    });
  }
  return true;
}

bool TextureRegistry::UnregisterTexture(int64_t texture_id, std::function<void()> callback) {
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    known = textures_.erase(texture_id) > 0;
    frames_pending_.erase(texture_id);
    // Queued even when the id is unknown, so the callback still runs although the method returns
    // false.
    if (callback) unregister_callbacks_.push_back(std::move(callback));
  }
  // Frames are only copied on the UI thread, so once this task runs there no copy
  // of the texture is in progress.
  dispatcher_->Post([self = self_] {
    if (*self) (*self)->RunPendingUnregisterCallbacks();
  });
  return known;
}

void TextureRegistry::RunPendingUnregisterCallbacks() {
  std::vector<std::function<void()>> callbacks;
  {
    std::lock_guard lock(mutex_);
    callbacks.swap(unregister_callbacks_);
  }
  for (auto& callback : callbacks) callback();
}

void TextureRegistry::NotifyPending() {
  std::set<int64_t> marked;
  {
    std::lock_guard lock(mutex_);
    // Emptied before the listeners run, so a mark made meanwhile posts a new task.
    marked.swap(frames_pending_);
  }
  // Collect first: a listener may subscribe or unsubscribe while being called.
  std::vector<int> due;
  for (const auto& [id, subscription] : subscriptions_) {
    if (marked.count(subscription.texture_id)) due.push_back(id);
  }
  for (int id : due) {
    // Looked up again because an earlier listener may have removed this subscription.
    auto it = subscriptions_.find(id);
    if (it == subscriptions_.end()) continue;
    // Called through a copy: a listener that unsubscribes itself would otherwise destroy the
    // function being run.
    FrameListener listener = it->second.listener;
    if (listener) listener();
  }
}

int TextureRegistry::Subscribe(int64_t texture_id, FrameListener listener) {
  int id = next_subscription_++;
  subscriptions_[id] = Subscription{texture_id, std::move(listener)};
  return id;
}

void TextureRegistry::Unsubscribe(int subscription) { subscriptions_.erase(subscription); }

size_t TextureRegistry::RegisteredTextureCount() {
  std::lock_guard lock(mutex_);
  return textures_.size();
}

const PixelBuffer* TextureRegistry::CopyFrame(int64_t texture_id, size_t width, size_t height) {
  PixelBufferTexture* texture = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = textures_.find(texture_id);
    if (it == textures_.end()) return nullptr;
    texture = it->second;
  }
  return texture->CopyPixelBuffer(width, height);
}

}  // namespace engine::detail
