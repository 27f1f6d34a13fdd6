// Renders one compositor scene on the compositor's ticks into an offscreen target
// and reads the picture back into a pixel buffer that the UI texture copies.
// Always owned through a shared pointer; the manager's renderer table holds one per
// registered scene texture.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

typedef struct obs_scene obs_scene_t;
typedef struct obs_scene_item obs_sceneitem_t;
typedef struct gs_texture_render gs_texrender_t;
typedef struct gs_stage_surface gs_stagesurf_t;

namespace player {

class VideoLayoutManager;

// Counters of the render passes (diagnostics and benchmarks).
struct RenderStats {
  uint64_t frames = 0;      // pictures read back
  uint64_t passNs = 0;      // time spent in passes that made a picture
  uint64_t readbackNs = 0;  // of which staging, mapping and copying the picture
};

class SceneRenderer {
 public:
  SceneRenderer(VideoLayoutManager& manager, int32_t mode, int32_t layout_type, obs_scene_t* scene);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // A compositor tick callback; `param` is the renderer.
  static void OnEngineTick(void* param, float seconds);
  void Render();

  // The UI texture's provider: the picture with the lock held, or null (lock not
  // held). ReleasePixelBuffer ends a non-null answer.
  void* PreparePixelBuffer(int32_t* width, int32_t* height);
  void ReleasePixelBuffer();

  RenderStats stats() const;

  const int32_t mode;
  const int32_t layoutType;

  // Guarded by `lock`.
  std::mutex lock;
  obs_scene_t* scene;
  std::vector<obs_sceneitem_t*> rangeCellItems;
  std::vector<obs_sceneitem_t*> rangeBackgroundItems;
  bool uiDelivery = true;

  // Set before the renderer is registered, read afterwards.
  std::atomic<int64_t> textureId{-1};
  bool followsCurrentPage = false;
  bool ownsScene = false;
  int32_t rangeBase = -1;

  std::atomic<bool> active{false};
  std::atomic<bool> pipeDelivery{false};

 private:
  void UpdateRangeBackgrounds();
  void DrawZoomedCells(int32_t width, int32_t height);
  void ReleaseGraphics();

  VideoLayoutManager& manager_;
  gs_texrender_t* texrender_ = nullptr;
  gs_stagesurf_t* stageSurface_ = nullptr;
  int32_t texrenderFormat_ = -1;
  std::vector<uint8_t> pixelBuffer_;
  bool hasPicture_ = false;
  uint32_t pictureWidth_ = 0;
  uint32_t pictureHeight_ = 0;
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> passNs_{0};
  std::atomic<uint64_t> readbackNs_{0};
};

}  // namespace player
