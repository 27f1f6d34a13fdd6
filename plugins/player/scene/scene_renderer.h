// Renders one compositor scene on the compositor's ticks into an offscreen target
// at the size the view shows it (clamped to the canvas, in the canvas's aspect)
// and reads the picture back for the UI texture. The readback never waits for the
// drawing of the same tick: each tick stages its picture into one surface of a
// ring and maps the one staged on the tick before. A picture that changes what
// is shown (a camera's first picture, a view's first size, a page change)
// does not wait for that: a page composed on the CPU is made at once, outside the
// ticks (pass_requests.h), and a drawn page maps its own surface on the tick that
// draws it. Pictures are shared with the
// UI texture (the pull copies nothing), and a texture that no view pulls stops
// being rendered until it is pulled again. A page of plain camera cells (camera
// items and grid overlays only, no zoomed cell) is composed on the CPU instead
// (page_composer.h): no drawing, staging or readback by the graphics library.
// A renderer with render-pipe consumers draws its scene whether or not a view
// pulls it (range scenes included) and hands each due picture to its pipe feed.
// A renderer with a page-share capture (page_share_capture.h) draws its scene as if
// a view pulled it at the capture's size, and hands the capture its due pictures.
// Always owned through a shared pointer; the scene textures hold one per
// registered scene texture.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ipc/pipe_feed.h"
#include "scene/page_composer.h"
#include "scene/page_share_capture.h"

typedef struct obs_scene obs_scene_t;
typedef struct obs_scene_item obs_sceneitem_t;
typedef struct obs_source obs_source_t;
typedef struct gs_texture_render gs_texrender_t;
typedef struct gs_stage_surface gs_stagesurf_t;

namespace player {

// The kind of a texture request: what it does with the renderer's pipe delivery.
inline constexpr int32_t kKindKeepPipe = 0;
inline constexpr int32_t kKindPipeOff = 1;
inline constexpr int32_t kKindPipeOn = 2;

class VideoLayoutManager;

// Counters of the render passes (diagnostics and benchmarks).
struct RenderStats {
  uint64_t frames = 0;      // pictures made (read back or composed)
  uint64_t composed = 0;    // of which composed on the CPU
  uint64_t passNs = 0;      // time spent in passes that made a picture
  uint64_t readbackNs = 0;  // of which mapping and copying the picture (composed: the composition)
  uint64_t idleTicks = 0;   // ticks skipped because no view pulled the texture
  uint64_t ticks = 0;       // compositor ticks that reached the renderer
  uint64_t atOnce = 0;      // pictures made outside the ticks or mapped on the pass that drew them
  uint32_t width = 0;       // size of the newest picture
  uint32_t height = 0;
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
  // A pass outside the ticks for a picture that changes what is shown: `source`
  // null for the scene itself (the first size a view asked, a page change), else a camera
  // source showing its first picture (nothing when the scene does not hold it).
  // A page composed on the CPU is made and delivered at once. The graphics
  // library takes a source's new picture on its own source tick, which runs
  // after our tick callbacks: a drawn page maps its own surface on the next two
  // ticks (the second one draws the new picture) instead of one tick later.
  void RenderAtOnce(obs_source_t* source);

  // The UI texture's provider: `width` and `height` bring the size the view would
  // like and return the picture's size; the newest picture, or null. The first
  // size asked gets a pass at once (the registered texture's first picture at the
  // view's size without waiting for a tick). No lock is
  // held after it returns: RetainPixelBuffer keeps the picture given alive, and
  // ReleasePixelBuffer has nothing left to do.
  void* PreparePixelBuffer(int32_t* width, int32_t* height);
  std::shared_ptr<void> RetainPixelBuffer();
  void ReleasePixelBuffer() {}

  // The page-share capture, at most one, for one session. A start for the session
  // that has it changes nothing (true); one for another session replaces it. False
  // without a scene or while the renderer is not rendered.
  bool StartH264Capture(const std::string& session_id, uint32_t width, uint32_t height, uint32_t frames_per_second,
                        uint32_t bitrate, PageSharePacketSink on_packet);
  bool StartI420Capture(const std::string& session_id, uint32_t width, uint32_t height, uint32_t frames_per_second,
                        PageShareFrameSink on_frame);
  // Stops the capture of `session_id` (empty: whichever runs); false when there is none.
  bool StopCapture(const std::string& session_id);

  // The render pipe's consumers of this texture and their delivery.
  ipc::PipeFeed& pipe() { return pipe_; }

  RenderStats stats() const;
  // Readback times (µs) of the pictures made so far, oldest first (capped); for
  // pictures composed on the CPU the time of the composition.
  std::vector<uint32_t> readbackSamplesUs() const;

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
  struct SceneRelease {
    void operator()(obs_scene_t* owned) const;
  };
  // The scene when the renderer made it for itself (range scenes): released with it.
  std::unique_ptr<obs_scene_t, SceneRelease> ownedScene;
  int32_t rangeBase = -1;

  std::atomic<bool> active{false};
  std::atomic<bool> pipeDelivery{false};

 private:
  using Picture = PagePicture;
  struct StageSlot {
    gs_texrender_t* texrender = nullptr;
    gs_stagesurf_t* surface = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    bool staged = false;       // holds a picture not read yet
    uint64_t clearedArea = 0;  // the target was cleared at this size (width × height)
  };
  static constexpr size_t kStageSlots = 2;
  // Passes of the graphics library after composing on the CPU whose pictures are
  // not delivered: the sources hand their newest pictures to it again first.
  static constexpr int kDrawWarmUpPasses = 3;
  // Drawn passes after a camera's first picture that map their own surface.
  static constexpr int kMapAtOncePasses = 2;

  // The picture's size of a pass: the view's size within the canvas, in its aspect.
  struct PassSize {
    uint32_t width = 0;
    uint32_t height = 0;
    float scale = 1.0f;  // target pixels per canvas pixel
  };
  PassSize SizeOfPass() const;
  // The pass itself, under `lock`; `at_once`: a drawn picture is mapped on this pass.
  void Pass(bool at_once);
  void UpdateRangeBackgrounds();
  // Draws the scene's visible items in order and tells each camera source the
  // size it is drawn at here (target pixels per canvas pixel: `scale`).
  void DrawSceneItems(float scale);
  // On a tick without a pass of a scene the graphics library draws: each visible
  // camera drawn into a one-pixel target, which hands its new picture to its texture.
  void KeepCameraTexturesCurrent();
  void DrawZoomedCells(float scale, int32_t width, int32_t height);
  bool CamerasCoverCanvas(uint32_t canvas_width, uint32_t canvas_height) const;
  [[nodiscard]] bool PrepareSlot(StageSlot& slot, uint32_t width, uint32_t height);
  std::shared_ptr<Picture> ReadSlot(StageSlot& slot, uint64_t* readback_ns);
  std::shared_ptr<Picture> SparePicture();
  void ReleaseGraphics();
  bool Pulled() const;
  // Whether this pass composes the page on the CPU (the zoomed cells decide; a
  // busy scene lock keeps the last answer).
  bool ComposesOnCpu();
  // The CPU pass; false when the scene holds what only the graphics library draws.
  bool Compose(float scale, uint32_t width, uint32_t height);
  bool StartCapture(PageShareCaptureSettings settings);
  // Hands the newest picture to the capture when one is due (under `lock`).
  void FeedCapture(int64_t now_ns);
  // `changed`: the picture differs from the one published (only then a frame notice).
  void Deliver(const std::shared_ptr<Picture>& picture, uint64_t started_ns, uint64_t picture_ns, bool changed);

  VideoLayoutManager& manager_;
  // Render thread only (under `lock`).
  std::array<StageSlot, kStageSlots> slots_{};
  gs_texrender_t* uploadTarget_ = nullptr;  // KeepCameraTexturesCurrent's one pixel
  size_t nextSlot_ = 0;
  std::vector<std::shared_ptr<Picture>> spares_;
  bool composedLast_ = false;  // the last pass composed on the CPU
  bool zoomedLast_ = false;    // the last known answer: a cell is zoomed
  int drawWarmUp_ = 0;         // passes of the graphics library left undelivered
  PagePlan plan_;              // reused by every CPU pass
  int mapAtOnceLeft_ = 0;      // drawn passes left that map their own surface
  obs_scene_t* drawnScene_ = nullptr;  // the scene of the last drawn pass

  mutable std::mutex pictureMutex_;   // the two pictures below
  std::shared_ptr<Picture> picture_;  // newest picture read back
  std::shared_ptr<Picture> given_;    // the picture the provider gave last

  std::atomic<uint32_t> wantedWidth_{0};
  std::atomic<uint32_t> wantedHeight_{0};
  std::atomic<uint64_t> ticks_{0};
  std::atomic<uint64_t> pulledAtTick_{0};
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> composed_{0};
  std::atomic<uint64_t> passNs_{0};
  std::atomic<uint64_t> readbackNs_{0};
  std::atomic<uint64_t> idleTicks_{0};
  std::atomic<uint64_t> atOnce_{0};
  mutable std::mutex samplesMutex_;
  std::vector<uint32_t> readbackSamplesUs_;
  uint64_t pictureSerial_ = 0;  // under `lock`: counts pictures that changed

  // Under `lock`.
  std::unique_ptr<PageShareCapture> capture_;

  // Last: its delivery thread ends before the rest of the renderer.
  ipc::PipeFeed pipe_{textureId};
};

}  // namespace player
