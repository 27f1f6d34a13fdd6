// The composition manager: one per process, made on first use and never destroyed.
// It starts the compositor (libobs), builds the page scenes of every mode, layout
// type and page over the camera-source pool, binds device channels to cells, keeps
// the per-cell zoom, and renders scenes into pixel-buffer textures for the UI.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout_geometry/layout_geometry.h"

typedef struct obs_source obs_source_t;
typedef struct obs_scene obs_scene_t;
typedef struct obs_scene_item obs_sceneitem_t;
typedef struct gs_vertex_buffer gs_vertbuffer_t;
typedef struct config_data config_t;

namespace player {

class SceneRenderer;
class TexturePart;

// Size and rate of the compositor's canvas. The product runs 1920 × 1080 at 30;
// tests and benchmarks set other values before the start.
struct CanvasSettings {
  uint32_t width = 1920;
  uint32_t height = 1080;
  uint32_t framesPerSecond = 30;
};

// Zoom and pan of one cell: scale about the cell's centre, offsets in cell sizes.
struct ViewportTransform {
  bool set = false;
  double scale = 1.0;
  double offsetX = 0;
  double offsetY = 0;
};

// Placeholder pictures of a released camera source.
enum PlaceholderState : int32_t { kPlaceholderEmpty = 0, kPlaceholderTimeOut = 1, kPlaceholderDisconnected = 2 };

using RendererTable = std::unordered_map<int64_t, std::shared_ptr<SceneRenderer>>;

class VideoLayoutManager {
 public:
  static constexpr int kModes = 3;           // live, record, cloud
  static constexpr int kSelectableModes = 4;  // mode 3 has a layout type only
  static constexpr int kLayoutTypes = layout_geometry::kLayoutCount;
  static constexpr int kPositions = layout_geometry::kPositionCount;
  static constexpr int kPoolBlock = 64;
  static constexpr int64_t kSourceTextureIdBase = 2026;

  static VideoLayoutManager* GetInstance();

  // ---- start, user information, textures ----
  void SetViewAdapter(uint32_t adapter_index, uint64_t luid, const std::string& name);
  // Before the start only.
  void SetCanvas(const CanvasSettings& canvas) { canvas_ = canvas; }
  [[nodiscard]] bool InitializeOBS(const std::string& app_path, double dpi, const std::string& company_id,
                     const std::string& product_name, const std::vector<int32_t>& pool_counts);
  void UpdateUserInfo(const std::map<std::string, std::string>& info);
  std::string GetUserInfo(const std::string& key, const std::string& fallback) const;
  void SetShuttingDown() { shuttingDown_ = true; }

  // The first texture part given is kept.
  void SetTexturePart(std::shared_ptr<TexturePart> part);
  int64_t RegisterRetainedTexture(std::function<void*(void*, int32_t*, int32_t*)> provider, void* owner,
                                  std::function<void(void*)> release, std::function<std::shared_ptr<void>(void*)> retain);
  bool MarkTextureFrameAvailable(int64_t texture_id);
  bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done);

  // ---- layouts, scenes, selection ----
  static int CellsOfLayout(int32_t layout_type) { return layout_geometry::CellsOfLayout(layout_type); }
  bool GetCellRect(int32_t layout_type, int32_t cell, layout_geometry::Rect* out) const;
  obs_scene_t* GetPageScene(int32_t layout_type, int32_t mode, int64_t page) const;
  obs_scene_t* GetCurrentPageScene(int32_t layout_type, int32_t mode);
  void PlaceItemInCell(obs_sceneitem_t* item, int32_t cell, int32_t layout_type) const;
  void UpdateCurrMode(int32_t mode);
  void SetLayoutType(int32_t mode, int32_t layout_type);
  void SetTargetLayoutCurrentPageId(int32_t layout_type, int32_t page, int32_t mode);

  // ---- camera-source pool ----
  [[nodiscard]] bool ExpandLiveSources(int32_t target);
  // The item of the source bound to `key` (position in and out), or null when the
  // search range has no free source. Mode -1 is the current mode.
  obs_sceneitem_t* BindPlaySource(const std::string& key, int32_t& position, int32_t mode);
  // With a reference that the caller releases.
  obs_sceneitem_t* FindSceneItemBySource(obs_source_t* source, int32_t page);
  // An empty picture path means none.
  void UpdateSourceFrameState(obs_source_t* source, int32_t mode, int32_t state, const std::string& picture);
  void ReleaseVideoSourceAtPosition(int32_t position, int32_t mode, int32_t state, const std::string& picture);
  void SwitchPosition(int32_t mode, int32_t from, int32_t to);
  // The pool source of a mode and position (no reference taken), or null.
  obs_source_t* SourceAt(int32_t mode, int32_t position) const;
  std::atomic<int64_t>& nextSourceTextureId() { return nextSourceTextureId_; }

  // ---- texture cache and renderers ----
  void CacheTexture(int64_t id, obs_source_t* source);
  void UncacheTexture(int64_t id);
  std::vector<std::shared_ptr<SceneRenderer>> CopyRenderers();

  // ---- viewport transform and media duration ----
  [[nodiscard]] bool SetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position, double scale,
                                     double offset_x, double offset_y);
  [[nodiscard]] bool ResetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position);
  static std::optional<int32_t> GetMediaDurationSeconds(const std::string& path);

  // ---- scene textures ----
  int64_t RenderScene(int32_t mode, int32_t layout_type, int64_t source_texture_id);
  int64_t RenderRegisterScene2(int32_t mode, int32_t layout_type, int64_t page, int32_t kind);
  int64_t RenderRegisterRangeScene(int32_t mode, int32_t layout_type, int32_t base, int32_t capacity, int32_t page,
                                   int32_t kind);
  void UnRenderRegisterScene(int64_t texture_id, int64_t source_texture_id, std::function<void(bool)> done);
  [[nodiscard]] bool SetRenderSceneSendFrameEnabled(int64_t texture_id, bool enabled);

  // ---- read-only views (state inspection for callers and tests) ----
  bool engineActive() const;
  uint32_t canvasWidth() const { return canvas_.width; }
  uint32_t canvasHeight() const { return canvas_.height; }
  const std::string& configDir() const { return configDir_; }
  const std::string& dataPath() const { return dataPath_; }
  std::string userDir() const;
  int32_t currentMode() const;
  int32_t layoutTypeOf(int32_t mode) const;
  int32_t currentPageOf(int32_t mode, int32_t layout_type) const;
  int32_t maxPoolCount() const { return maxPoolCount_; }
  int32_t livePoolCount() const { return livePoolCount_; }
  int32_t pageCount(int32_t mode, int32_t layout_type) const;
  obs_sceneitem_t* SceneItemAt(int32_t mode, int32_t layout_type, int32_t position) const;
  ViewportTransform ViewportTransformAt(int32_t mode, int32_t layout_type, int32_t position);
  obs_source_t* outputSource() const { return outputSource_.load(); }
  bool sharedTextureGate() const { return sharedTextureGate_; }

 private:
  friend class SceneRenderer;

  VideoLayoutManager();

  // start
  [[nodiscard]] bool StartCompositor();
  void OpenSettingsFile(const std::string& product_name);
  void ResetVideo();
  [[nodiscard]] bool VerifyViewAdapter() const;
  void LoadAppModules();
  void BuildCellRects(int32_t width, int32_t height);
  void ChooseOutputScene();

  // scenes and pool
  obs_scene_t* CurrentPageSceneLocked(int32_t layout_type, int32_t mode);
  void BuildScenes(int32_t block_count, const std::vector<int32_t>& counts);
  void BuildPool(int32_t block_count, const std::vector<int32_t>& counts);
  obs_source_t* CreatePoolSource(int32_t mode, int32_t position);
  obs_sceneitem_t* AddToScene(obs_scene_t* scene, obs_source_t* source, int32_t cell, int32_t layout_type) const;
  void EnsureGridOverlay(obs_scene_t* scene, int32_t layout_type, int32_t cells);
  obs_source_t* GetSharedGridSource(obs_scene_t* scene, int32_t layout_type, int32_t cells);
  obs_sceneitem_t* PoolItemLocked(int32_t mode, int32_t position) const;
  void ShowOutputLocked(obs_source_t* source);
  void UpdateOutputLocked(int32_t mode);
  void UpdateSourceFrameStateLocked(obs_source_t* source, int32_t state, const std::string& picture);
  [[nodiscard]] bool ResetViewportLocked(int32_t mode, int32_t layout_type, int32_t position);
  static bool ViewportArgumentsValid(int32_t mode, int32_t layout_type, int32_t position, int32_t max_pool);
  void RefreshFreeSources(obs_scene_t* scene);

  // textures
  int64_t RegisterSceneTexture(const std::shared_ptr<SceneRenderer>& renderer);
  int64_t RegisterRendererPixelBuffer(const std::shared_ptr<SceneRenderer>& renderer);
  void EnterRenderer(const std::shared_ptr<SceneRenderer>& renderer, int64_t texture_id);

  CanvasSettings canvas_;
  std::atomic<bool> shuttingDown_{false};
  std::atomic<int64_t> nextSourceTextureId_{kSourceTextureIdBase};
  std::shared_ptr<TexturePart> textureImpl_;
  std::mutex textureImplMutex_;
  std::atomic<obs_source_t*> outputSource_{nullptr};  // the current scene, holding a showing reference
  std::map<int64_t, obs_source_t*> textureCache_;
  std::map<std::string, obs_source_t*> sharedGridSources_;
  std::mutex gridMutex_;  // guards sharedGridSources_
  std::mutex textureCacheMutex_;
  std::mutex rendererMapMutex_;
  std::shared_ptr<RendererTable> renderers_;
  double dpi_ = 96.0;
  std::string appPath_;
  std::string configDir_;
  uint32_t viewAdapterIndex_ = 0;
  uint64_t viewAdapterLuid_ = 0;
  std::string viewAdapterName_;
  bool viewAdapterKnown_ = false;
  bool sharedTextureGate_ = false;
  std::string graphicsModule_;
  gs_vertbuffer_t* unitBox_ = nullptr;
  mutable std::mutex sceneMutex_;
  obs_scene_t* singleItemScene_ = nullptr;
  config_t* settingsFile_ = nullptr;
  std::array<int32_t, kSelectableModes> layoutTypeByMode_{1, 1, 1, 1};
  std::array<std::array<layout_geometry::Rect, layout_geometry::kMaxCells>, kLayoutTypes> cellRects_{};
  std::array<std::array<std::vector<obs_scene_t*>, kModes>, kLayoutTypes> pageScenes_;
  int32_t currentMode_ = 0;
  std::array<std::array<int32_t, kLayoutTypes>, kModes> currentPage_{};
  std::array<std::array<std::array<obs_sceneitem_t*, kPositions>, kLayoutTypes>, kModes> sceneItems_{};
  std::array<std::array<std::array<int64_t, kPositions>, kLayoutTypes>, kModes> pageTextureIds_;
  std::array<std::array<std::array<ViewportTransform, kPositions>, kLayoutTypes>, kModes> viewportTransforms_{};
  std::array<std::array<obs_source_t*, kPositions>, kModes> sources_{};
  std::array<obs_scene_t*, kPositions / kPoolBlock> liveExpansionScenes_{};
  std::array<obs_sceneitem_t*, kPositions> liveExpansionItems_{};
  std::array<int32_t, kModes> poolCounts_{};
  int32_t livePoolCount_ = 0;
  int32_t maxPoolCount_ = kPoolBlock;
  int32_t builtPoolCount_ = 0;
  std::map<std::string, std::string> userInfo_;
  std::string dataPath_;
  std::string userDir_;
  mutable std::mutex userDirMutex_;
  std::shared_ptr<SceneRenderer> mainRenderer_;
};

}  // namespace player
