// The composition manager. Over a started compositor (CompositorStart) it builds
// the page scenes of every mode, layout type and page over the camera-source
// pool, binds device channels to cells, keeps the per-cell zoom, and renders
// scenes into textures for the UI. It owns its parts, each with its own lock: the
// source pool, the scene textures with their renderers, the viewport transforms;
// the page scenes and the selection of mode, layout type and page are its own,
// under the scene lock. Lock order: scene lock, then the texture table, then a
// renderer; the pool and the viewport transforms lock nothing else while held.
// Every libobs object it makes is held through a releasing handle, so a manager
// (a test builds fresh ones) leaves nothing behind. The product's manager is the
// process's one, made on first use.
#pragma once

#include <graphics/matrix4.h>
#include <obs.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ipc/render_pipe_consumer.h"
#include "ipc/render_pipe_producer.h"
#include "layout_geometry/layout_geometry.h"
#include "scene/compositor_start.h"
#include "scene/page_share_capture.h"
#include "scene/scene_textures.h"
#include "scene/source_pool.h"
#include "scene/texture_part.h"
#include "scene/viewport_transforms.h"

namespace player {

class SceneRenderer;
class TexturePart;

// Placeholder pictures of a released camera source.
enum PlaceholderState : int32_t { kPlaceholderEmpty = 0, kPlaceholderTimeOut = 1, kPlaceholderDisconnected = 2 };

class VideoLayoutManager {
 public:
  static constexpr int kModes = SourcePool::kModes;  // live, record, cloud
  static constexpr int kSelectableModes = 4;         // mode 3 has a layout type only
  static constexpr int kLayoutTypes = layout_geometry::kLayoutCount;
  static constexpr int kPositions = layout_geometry::kPositionCount;
  static constexpr int kPoolBlock = SourcePool::kPoolBlock;
  static constexpr int64_t kSourceTextureIdBase = SceneTextures::kSourceTextureIdBase;

  // The process's manager over the process's compositor.
  static VideoLayoutManager* GetInstance();

  explicit VideoLayoutManager(CompositorStart& start);
  ~VideoLayoutManager();
  VideoLayoutManager(const VideoLayoutManager&) = delete;
  VideoLayoutManager& operator=(const VideoLayoutManager&) = delete;

  // ---- start, user information, textures ----
  void SetViewAdapter(uint32_t adapter_index, uint64_t luid, const std::string& name);
  // Before the start only.
  void SetCanvas(const CanvasSettings& canvas) { start_.SetCanvas(canvas); }
  // Starts the compositor when needed, then builds the scenes once; a later call
  // answers true without a change.
  [[nodiscard]] bool InitializeOBS(const std::string& app_path, double dpi, const std::string& company_id,
                                   const std::string& product_name, const std::vector<int32_t>& pool_counts);
  // Builds the pool and the page scenes over the started compositor (once).
  [[nodiscard]] bool Build(double dpi, const std::vector<int32_t>& pool_counts);
  void UpdateUserInfo(const std::map<std::string, std::string>& info);
  std::string GetUserInfo(const std::string& key, const std::string& fallback) const;
  void SetShuttingDown() { textures_.SetShuttingDown(); }

  // The first texture part given is kept until it is released (scene_textures.h).
  void SetTexturePart(std::shared_ptr<TexturePart> part) { textures_.SetTexturePart(std::move(part)); }
  void ReleaseTexturePart(const std::shared_ptr<TexturePart>& part) { textures_.ReleaseTexturePart(part); }
  bool MarkTextureFrameAvailable(int64_t texture_id) { return textures_.MarkTextureFrameAvailable(texture_id); }
  // A pass of the texture's renderer at once, outside the ticks (never waits for it).
  void PassAtOnce(int64_t texture_id) { textures_.PassAtOnce(texture_id); }
  // The device players' cell textures (pixel buffers kept by `retain` until the next pull).
  int64_t RegisterRetainedTexture(std::function<void*(void*, int32_t*, int32_t*)> provider, void* owner,
                                  std::function<void(void*)> release,
                                  std::function<std::shared_ptr<void>(void*)> retain) {
    return textures_.RegisterDeviceTexture(std::move(provider), owner, std::move(release), std::move(retain));
  }
  bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) {
    return textures_.UnregisterDeviceTexture(texture_id, std::move(done));
  }

  // ---- layouts, scenes, selection (no mode: the current mode) ----
  static int CellsOfLayout(int32_t layout_type) { return layout_geometry::CellsOfLayout(layout_type); }
  bool GetCellRect(int32_t layout_type, int32_t cell, layout_geometry::Rect* out) const;
  obs_scene_t* GetPageScene(int32_t layout_type, int32_t mode, int64_t page) const;
  obs_scene_t* GetCurrentPageScene(int32_t layout_type, std::optional<int32_t> mode);
  void UpdateCurrMode(int32_t mode);
  void SetLayoutType(int32_t mode, int32_t layout_type);
  void SetTargetLayoutCurrentPageId(int32_t layout_type, int32_t page, std::optional<int32_t> mode);

  // ---- camera-source pool ----
  [[nodiscard]] bool ExpandLiveSources(int32_t target) { return pool().ExpandLive(target); }
  // The item of the source bound to `key` (position in and out), or null when the
  // search range has no free source.
  obs_sceneitem_t* BindPlaySource(const std::string& key, int32_t& position, std::optional<int32_t> mode);
  // With a reference that the caller releases.
  obs_sceneitem_t* FindSceneItemBySource(obs_source_t* source, int32_t page);
  // An empty picture path means none.
  void UpdateSourceFrameState(obs_source_t* source, int32_t mode, int32_t state, const std::string& picture);
  void ReleaseVideoSourceAtPosition(int32_t position, std::optional<int32_t> mode, int32_t state,
                                    const std::string& picture);
  void SwitchPosition(int32_t mode, int32_t from, int32_t to);
  // The pool source of a mode and position (no reference taken), or null.
  obs_source_t* SourceAt(int32_t mode, int32_t position) const { return pool().At(mode, position); }
  std::atomic<int64_t>& nextSourceTextureId() { return textures_.nextSourceTextureId(); }

  // ---- texture cache and renderers ----
  void CacheTexture(int64_t id, obs_source_t* source) { textures_.Cache(id, source); }
  void UncacheTexture(int64_t id) { textures_.Uncache(id); }
  std::vector<std::shared_ptr<SceneRenderer>> CopyRenderers() { return textures_.Copy(); }

  // ---- page-share captures of scene textures (page_share_captures.cpp) ----
  // False for bad arguments (texture id ≥ 0, session id 1..128 bytes, 2..3840 ×
  // 2..2160, 1..30 frames a second, H.264 128000..20000000 bit/s, a callback), a
  // texture without renderer or a renderer not rendered.
  bool StartPageShareH264(int64_t texture_id, const std::string& session_id, int32_t width, int32_t height,
                          int32_t frames_per_second, int32_t bitrate, PageSharePacketSink on_packet);
  bool StartPageShareFrameSource(int64_t texture_id, const std::string& session_id, int32_t width, int32_t height,
                                 int32_t frames_per_second, PageShareFrameSink on_frame);
  bool StopPageShareCapture(int64_t texture_id, const std::string& session_id);
  void StopAllPageShareCaptures();

  // ---- viewport transform and media duration ----
  [[nodiscard]] bool SetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position, double scale,
                                                   double offset_x, double offset_y);
  [[nodiscard]] bool ResetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position);
  static std::optional<int32_t> GetMediaDurationSeconds(const std::string& path);

  // ---- scene textures ----
  int64_t RenderScene(std::optional<int32_t> mode, int32_t layout_type, int64_t source_texture_id);
  int64_t RenderRegisterScene2(int32_t mode, int32_t layout_type, int64_t page, int32_t kind);
  int64_t RenderRegisterRangeScene(int32_t mode, int32_t layout_type, int32_t base, int32_t capacity, int32_t page,
                                   int32_t kind);
  void UnRenderRegisterScene(int64_t texture_id, int64_t source_texture_id, std::function<void(bool)> done);
  [[nodiscard]] bool SetRenderSceneSendFrameEnabled(int64_t texture_id, bool enabled) {
    return textures_.SetSendFrameEnabled(texture_id, enabled);
  }

  // ---- the render pipe ----
  // The producer's server for `pipe_name` (a server made before stops first).
  [[nodiscard]] bool CreateIpcServer(const std::string& pipe_name, ipc::PipeTextCallback on_text) {
    return producer_.CreateIpcServer(pipe_name, std::move(on_text));
  }
  // A consumer's connection (its texture through this manager's texture part).
  [[nodiscard]] bool CreateIpcClient(const std::string& arguments, ipc::PipeTextCallback on_text) {
    return consumer_.CreateIpcClient(arguments, std::move(on_text));
  }
  int64_t receivedPipeTextureId() const { return consumer_.receivedTextureId(); }

  // ---- for the renderers, inside a render pass ----
  // One cell drawn zoomed: its source (with a reference), the cell's rectangle on
  // the canvas, the zoom, and the transform that draws the item unzoomed.
  struct ZoomedCell {
    OBSSourceAutoRelease source;
    layout_geometry::Rect rect;
    double scale = 1.0;
    double offsetX = 0;
    double offsetY = 0;
    matrix4 itemTransform;
  };
  // The zoomed cells a renderer shows; nothing when the scenes are being changed
  // (the render thread never waits for that; `busy`, when given, tells).
  std::vector<ZoomedCell> ZoomedCellsOf(const SceneRenderer& renderer, bool* busy = nullptr);

  // ---- read-only views (state inspection for callers and tests) ----
  bool engineActive() const { return built_ && start_.active(); }
  CanvasSettings canvas() const { return canvas_; }
  uint32_t canvasWidth() const { return canvas_.width; }
  uint32_t canvasHeight() const { return canvas_.height; }
  std::string configDir() const { return start_.configDir(); }
  std::string dataPath() const { return start_.dataPath(); }
  std::string userDir() const;
  // The folder of cached device recordings (cloud: of cached cloud recordings): the one
  // the app named in the user information ("record_play_videos_dir",
  // "record_cloud_play_videos_dir", an absolute path), else the user folder's
  // "RecordPlayVideos" / "RecordCloudPlayVideos"; empty before a user was set.
  std::string recordCacheDir(bool cloud) const;
  int32_t currentMode() const;
  int32_t layoutTypeOf(int32_t mode) const;
  int32_t currentPageOf(int32_t mode, int32_t layout_type) const;
  int32_t maxPoolCount() const { return pool().maxCount(); }
  int32_t livePoolCount() const { return pool().liveCount(); }
  int32_t pageCount(int32_t mode, int32_t layout_type) const;
  obs_sceneitem_t* SceneItemAt(int32_t mode, int32_t layout_type, int32_t position) const;
  ViewportTransform ViewportTransformAt(int32_t mode, int32_t layout_type, int32_t position) const {
    return viewports_.At(mode, layout_type, position);
  }
  obs_source_t* outputSource() const;
  bool sharedTextureGate() const { return start_.sharedTextureGate(); }

 private:
  // The current scene's showing reference: the scene keeps its sources active
  // without being put on an output channel.
  class ShowingReference {
   public:
    ShowingReference() = default;
    ~ShowingReference() { Set(nullptr); }
    ShowingReference(const ShowingReference&) = delete;
    ShowingReference& operator=(const ShowingReference&) = delete;
    void Set(obs_source_t* source);
    obs_source_t* get() const { return source_; }

   private:
    obs_source_t* source_ = nullptr;
  };
  using ItemTable = std::array<std::array<std::array<obs_sceneitem_t*, kPositions>, kLayoutTypes>, kModes>;

  SourcePool& pool() { return pool_; }
  const SourcePool& pool() const { return pool_; }

  void BuildCellRects();
  void BuildScenes();
  void ChooseOutputScene();
  obs_scene_t* CurrentPageSceneLocked(int32_t layout_type, int32_t mode);
  obs_sceneitem_t* AddToScene(obs_scene_t* scene, obs_source_t* source, int32_t cell, int32_t layout_type) const;
  void EnsureGridOverlay(obs_scene_t* scene, int32_t layout_type, int32_t cells);
  obs_source_t* GetSharedGridSource(obs_scene_t* scene, int32_t layout_type, int32_t cells);
  obs_sceneitem_t* PoolItemLocked(int32_t mode, int32_t position) const;
  void UpdateOutputLocked(int32_t mode);
  void UpdateSourceFrameStateLocked(obs_source_t* source, int32_t state, const std::string& picture);
  [[nodiscard]] bool ResetViewportLocked(int32_t mode, int32_t layout_type, int32_t position);
  bool ViewportArgumentsValid(int32_t mode, int32_t layout_type, int32_t position) const;
  void ReplaceRangeItems(int32_t mode, const std::array<int32_t, 2>& moved);
  void ReplacePageItems(int32_t mode, const std::array<int32_t, 2>& moved);
  int64_t EnterRenderer(const std::shared_ptr<SceneRenderer>& renderer);

  CompositorStart& start_;
  std::atomic<bool> built_{false};
  std::mutex buildMutex_;
  CanvasSettings canvas_;
  double dpi_ = 96.0;

  // Parts, each under its own lock. Declared in the order of their ends in
  // reverse: the textures (and their renderers) end first, the pool last.
  SourcePool pool_;
  ViewportTransforms viewports_;

  mutable std::mutex gridMutex_;  // guards gridSources_
  std::map<std::string, OBSSourceAutoRelease> gridSources_;

  mutable std::mutex sceneMutex_;  // the page scenes, their items and the selection
  std::array<std::array<layout_geometry::Rect, layout_geometry::kMaxCells>, kLayoutTypes> cellRects_{};
  std::array<std::array<std::vector<OBSSceneAutoRelease>, kModes>, kLayoutTypes> pageScenes_;
  OBSSceneAutoRelease singleItemScene_;
  ItemTable sceneItems_{};
  ShowingReference output_;
  std::atomic<obs_source_t*> outputSource_{nullptr};
  std::array<int32_t, kSelectableModes> layoutTypeByMode_{1, 1, 1, 1};
  int32_t currentMode_ = 0;
  std::array<std::array<int32_t, kLayoutTypes>, kModes> currentPage_{};

  mutable std::mutex userMutex_;  // the user information and folder
  std::map<std::string, std::string> userInfo_;
  std::string userDir_;
  std::array<std::string, 2> recordCacheDirs_;  // device, cloud

  SceneTextures textures_;
  // The scene textures as the consumer's texture part.
  class ReceivedTextures final : public TexturePart {
   public:
    explicit ReceivedTextures(SceneTextures& textures) : textures_(textures) {}
    int64_t RegisterRetainedTexture(BufferProvider provider, void* owner, ReleaseCallback release,
                                    RetainCallback retain) override {
      return textures_.RegisterDeviceTexture(std::move(provider), owner, std::move(release), std::move(retain));
    }
    bool MarkTextureFrameAvailable(int64_t texture_id) override {
      return textures_.MarkTextureFrameAvailable(texture_id);
    }
    bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) override {
      return textures_.UnregisterDeviceTexture(texture_id, std::move(done));
    }

   private:
    SceneTextures& textures_;
  };
  ReceivedTextures receivedTextures_{textures_};
  // After the textures: the pipe's sessions end before the renderers they feed.
  ipc::RenderPipeProducer producer_{textures_};
  ipc::RenderPipeConsumer consumer_{receivedTextures_};
};

}  // namespace player
