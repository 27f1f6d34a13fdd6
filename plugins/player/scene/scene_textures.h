// The scene textures and their renderers: the UI's texture part, the table of
// renderers by texture id (each on the compositor's ticks while registered), the
// page texture of every mode, layout type and page, and the texture cache through
// which device sources are found by id. Locks of their own; the table lock is
// taken before a renderer's lock, never the other way round. Pictures that change
// what a texture shows (a camera's first picture, the first size a view asks, a
// page change) get a pass at once on the textures' pass thread (pass_requests.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ipc/render_pipe_producer.h"
#include "layout_geometry/layout_geometry.h"
#include "scene/pass_requests.h"

typedef struct obs_source obs_source_t;

namespace player {

class SceneRenderer;
class TexturePart;

// The render pipe's producer reaches the renderers through it.
class SceneTextures : public ipc::PipeConsumerDirectory {
 public:
  static constexpr int kModes = 3;
  static constexpr int kPages = layout_geometry::kPositionCount;
  static constexpr int64_t kSourceTextureIdBase = 2026;

  SceneTextures();
  // Every renderer leaves the ticks; textures still registered are unregistered,
  // each keeping its renderer until the UI let it go.
  ~SceneTextures() override;
  SceneTextures(const SceneTextures&) = delete;
  SceneTextures& operator=(const SceneTextures&) = delete;

  // The first texture part given is kept until it is released; taking one ends a
  // shutdown set before (a player made after another one ended).
  void SetTexturePart(std::shared_ptr<TexturePart> part);
  // The part goes with the player that gave it: the next part given is kept. Another
  // part than the kept one changes nothing.
  void ReleaseTexturePart(const std::shared_ptr<TexturePart>& part);
  void SetShuttingDown() { shuttingDown_ = true; }
  bool MarkTextureFrameAvailable(int64_t texture_id);

  // Registers the renderer's texture with the UI and puts the renderer on the
  // compositor's ticks; the texture id, negative on failure.
  int64_t Enter(const std::shared_ptr<SceneRenderer>& renderer);
  // Takes the renderer off the ticks and unregisters its texture; `done` runs
  // once, after the UI let the texture go (false for an unknown id).
  void Remove(int64_t texture_id, std::function<void(bool)> done);
  std::shared_ptr<SceneRenderer> Find(int64_t texture_id) const;
  std::vector<std::shared_ptr<SceneRenderer>> Copy() const;
  // A pass of the texture's renderer at once, on the pass thread (the scene it
  // shows changed). Any thread; never waits for the pass.
  void PassAtOnce(int64_t texture_id);
  // Runs `visit` on every renderer under the table lock.
  void ForEach(const std::function<void(SceneRenderer&)>& visit) const;
  // The single-item/current-page texture made last (kept until the next).
  void KeepMainRenderer(std::shared_ptr<SceneRenderer> renderer);

  // The page texture of a mode, layout type and page when it is still
  // registered, after applying `kind` (pipe delivery, or for kind 0 making it the
  // one active page texture); negative when there is none.
  int64_t ReusePageTexture(int32_t mode, int32_t layout_type, int32_t page, int32_t kind);
  void SetPageTexture(int32_t mode, int32_t layout_type, int32_t page, int64_t texture_id);
  [[nodiscard]] bool SetSendFrameEnabled(int64_t texture_id, bool enabled);

  // The render pipe: a consumer of the renderer under `texture_id`; a session that
  // leaves every renderer.
  bool AddPipeConsumer(int64_t texture_id, std::shared_ptr<ipc::IpcSession> session, bool shared) override;
  void RemovePipeSession(uint64_t session_id) override;

  // Pixel-buffer textures of others (the device players' cells): the id, negative
  // on failure; unregistering answers false at once when there is no texture part.
  int64_t RegisterDeviceTexture(std::function<void*(void*, int32_t*, int32_t*)> provider, void* owner,
                                std::function<void(void*)> release, std::function<std::shared_ptr<void>(void*)> retain);
  bool UnregisterDeviceTexture(int64_t texture_id, std::function<void(bool)> done);

  // The texture cache (no references taken).
  void Cache(int64_t id, obs_source_t* source);
  void Uncache(int64_t id);
  obs_source_t* Cached(int64_t id) const;
  std::atomic<int64_t>& nextSourceTextureId() { return nextSourceTextureId_; }

 private:
  using PageIds = std::array<std::array<std::array<int64_t, kPages>, layout_geometry::kLayoutCount>, kModes>;
  // Shared with unregistration completions, which may run after the textures end.
  struct Table {
    std::mutex mutex;
    std::unordered_map<int64_t, std::shared_ptr<SceneRenderer>> renderers;
    PageIds pageIds;
  };

  std::shared_ptr<TexturePart> part() const;
  int64_t Register(SceneRenderer* renderer);

  mutable std::mutex partMutex_;
  std::shared_ptr<TexturePart> part_;
  std::atomic<bool> shuttingDown_{false};
  std::shared_ptr<Table> table_;
  std::shared_ptr<SceneRenderer> mainRenderer_;  // guarded by table_->mutex
  mutable std::mutex cacheMutex_;
  std::map<int64_t, obs_source_t*> cache_;
  std::atomic<int64_t> nextSourceTextureId_{kSourceTextureIdBase};
  PassRequests passes_;  // last: its thread uses the table; the destructor stops it first
};

}  // namespace player
