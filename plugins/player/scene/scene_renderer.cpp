#include "scene/scene_renderer.h"

#include <graphics/matrix4.h>
#include <obs.h>
#include <obs.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "scene/scene_items.h"
#include "scene/scene_log.h"
#include "scene/source_entry.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

constexpr size_t kMaxReadbackSamples = 8192;
constexpr uint32_t kMinWidth = 16;

uint64_t NowNs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

SceneRenderer::SceneRenderer(VideoLayoutManager& manager, int32_t mode_value, int32_t layout_type,
                             obs_scene_t* scene_value)
    : mode(mode_value), layoutType(layout_type), scene(scene_value), manager_(manager) {}

SceneRenderer::~SceneRenderer() {
  EndPageShareCapture(std::move(capture_));  // its worker ends before anything it was fed from
  if (textureId >= 0) SCENE_LOG(error, "---------------SceneRenderer release --------<<");
  ReleaseGraphics();
}

void SceneRenderer::SceneRelease::operator()(obs_scene_t* owned) const { obs_scene_release(owned); }

void SceneRenderer::ReleaseGraphics() {
  const bool any = std::any_of(slots_.begin(), slots_.end(), [](const StageSlot& slot) {
    return slot.texrender != nullptr || slot.surface != nullptr;
  });
  if (!any && uploadTarget_ == nullptr) return;
  obs_enter_graphics();
  gs_texrender_destroy(uploadTarget_);
  uploadTarget_ = nullptr;
  for (StageSlot& slot : slots_) {
    gs_texrender_destroy(slot.texrender);
    gs_stagesurface_destroy(slot.surface);
    slot = StageSlot{};
  }
  obs_leave_graphics();
}

void SceneRenderer::OnEngineTick(void* param, float) {
  auto* renderer = static_cast<SceneRenderer*>(param);
  if (renderer->active || renderer->pipeDelivery) renderer->Render();
}

// Range scenes show the empty picture behind a cell exactly while its camera
// source shows its own empty picture.
void SceneRenderer::UpdateRangeBackgrounds() {
  if (rangeBase < 0 || rangeCellItems.empty() || rangeCellItems.size() != rangeBackgroundItems.size()) return;
  for (size_t cell = 0; cell < rangeCellItems.size(); ++cell) {
    obs_sceneitem_t* background = rangeBackgroundItems[cell];
    obs_sceneitem_t* camera = rangeCellItems[cell];
    if (background == nullptr || camera == nullptr) continue;
    OBSDataAutoRelease settings = obs_source_get_settings(obs_sceneitem_get_source(camera));
    const bool empty = StringSetting(settings, "currentFrame") == StringSetting(settings, "emptyFrame");
    if (obs_sceneitem_visible(background) != empty) obs_sceneitem_set_visible(background, empty);
  }
}

namespace {

// Inside the graphics context: the next draw of the default effect samples its
// picture without filtering (false: with the effect's own sampler again).
void UsePointSampling(bool point_sampling = true) {
  static gs_samplerstate_t* const point = [] {
    gs_sampler_info info{};
    info.filter = GS_FILTER_POINT;
    info.address_u = GS_ADDRESS_CLAMP;
    info.address_v = GS_ADDRESS_CLAMP;
    info.address_w = GS_ADDRESS_CLAMP;
    info.max_anisotropy = 1;
    return gs_samplerstate_create(&info);
  }();
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  gs_eparam_t* image = effect != nullptr ? gs_effect_get_param_by_name(effect, "image") : nullptr;
  if (image != nullptr && point != nullptr) gs_effect_set_next_sampler(image, point_sampling ? point : nullptr);
}

}  // namespace

// Inside the graphics context, where every change of our scenes happens too. The
// items are drawn here rather than by the scene's own drawing: that one runs each
// picture through the linear-light path and costs a software renderer about twice
// as much for the same pixels. Our items are plain: no crop, no rotation, no
// filters, normal blending; hidden items are skipped. Camera pictures are opaque
// (decoded video, and picture files laid onto black when loaded) and are drawn
// without blending, which spares a software renderer reading the target back. A
// camera picture drawn pixel for pixel (the usual case: sources scale to their
// drawn size) is sampled without filtering, which a software renderer does
// several times faster.
void SceneRenderer::DrawSceneItems(float scale) {
  gs_blend_state_push();
  gs_blend_function(GS_BLEND_SRCALPHA, GS_BLEND_INVSRCALPHA);
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    if (!obs_sceneitem_visible(item)) continue;
    obs_source_t* source = obs_sceneitem_get_source(item);
    if (SourceHasType(source, CORVANE_CAMERA_SOURCE_ID)) {
      vec2 bounds;
      obs_sceneitem_get_bounds(item, &bounds);
      NoteCameraDrawSize(source, static_cast<uint32_t>(std::ceil(bounds.x * scale)),
                         static_cast<uint32_t>(std::ceil(bounds.y * scale)));
      const uint32_t source_width = obs_source_get_width(source);
      const uint32_t source_height = obs_source_get_height(source);
      if (source_width > 0 && source_height > 0) {
        const float fit = std::min(bounds.x / source_width, bounds.y / source_height) * scale;
        if (std::fabs(fit - 1.0f) * std::max(source_width, source_height) < 0.5f) UsePointSampling();
      }
    }
    matrix4 transform;
    ItemDrawTransform(item, &transform);
    const bool camera = SourceHasType(source, CORVANE_CAMERA_SOURCE_ID);
    if (camera) gs_enable_blending(false);
    gs_matrix_push();
    gs_matrix_mul(&transform);
    obs_source_video_render(source);
    gs_matrix_pop();
    if (camera) gs_enable_blending(true);
    UsePointSampling(false);  // whether or not the source drew
  }
  gs_blend_state_pop();
}

// The graphics library hands a camera's picture to the source's texture only when
// the source is drawn in the engine tick after the picture arrived; at the next tick
// the picture is dropped, drawn or not. The passes of a page-share capture or of the
// render pipe come only every few ticks, so a picture arriving between them was lost,
// and with pictures at the passes' own rate a cell could miss every one of them and
// stay empty for good. Drawing the cameras into one pixel on the ticks between keeps
// every texture at its source's newest picture (each picture is handed over once).
void SceneRenderer::KeepCameraTexturesCurrent() {
  obs_enter_graphics();
  if (uploadTarget_ == nullptr) uploadTarget_ = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
  gs_texrender_reset(uploadTarget_);
  if (uploadTarget_ != nullptr && gs_texrender_begin(uploadTarget_, 1, 1)) {
    gs_ortho(0.0f, 1.0f, 0.0f, 1.0f, -100.0f, 100.0f);
    for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
      obs_source_t* source = obs_sceneitem_get_source(item);
      if (obs_sceneitem_visible(item) && SourceHasType(source, CORVANE_CAMERA_SOURCE_ID)) {
        obs_source_video_render(source);
      }
    }
    gs_texrender_end(uploadTarget_);
  }
  obs_leave_graphics();
}

// Whether the visible camera pictures (opaque, placed in cells that tile the
// canvas without overlapping) cover the whole canvas.
bool SceneRenderer::CamerasCoverCanvas(uint32_t canvas_width, uint32_t canvas_height) const {
  double covered = 0;
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    obs_source_t* source = obs_sceneitem_get_source(item);
    if (!obs_sceneitem_visible(item) || !SourceHasType(source, CORVANE_CAMERA_SOURCE_ID)) continue;
    const double source_width = obs_source_get_width(source);
    const double source_height = obs_source_get_height(source);
    if (source_width <= 0 || source_height <= 0) continue;
    vec2 bounds;
    obs_sceneitem_get_bounds(item, &bounds);
    const double fit = std::min(bounds.x / source_width, bounds.y / source_height);
    covered += source_width * fit * source_height * fit;
  }
  const double canvas = static_cast<double>(canvas_width) * canvas_height;
  return covered >= canvas * (1.0 - 1e-6);
}

// A view that pulled within the last second keeps the texture rendering; the
// first picture is made whether pulled or not.
bool SceneRenderer::Pulled() const {
  const uint64_t window = std::max<uint32_t>(manager_.canvas().framesPerSecond, 1);
  return frames_ == 0 || ticks_ - pulledAtTick_ <= window;
}

bool SceneRenderer::PrepareSlot(StageSlot& slot, uint32_t width, uint32_t height) {
  if (slot.surface != nullptr && (slot.width != width || slot.height != height)) {
    gs_stagesurface_destroy(slot.surface);
    slot.surface = nullptr;
    slot.staged = false;
    slot.clearedArea = 0;
  }
  if (slot.texrender == nullptr) {
    slot.texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    if (slot.texrender == nullptr) SCENE_LOG(error, "Failed to create scene texrender");
  }
  if (slot.surface == nullptr) {
    slot.surface = gs_stagesurface_create(width, height, GS_RGBA);
    if (slot.surface == nullptr) SCENE_LOG(error, "Failed to create scene stagesurface");
    slot.width = width;
    slot.height = height;
  }
  return slot.texrender != nullptr && slot.surface != nullptr;
}

// A picture buffer that the UI no longer holds.
std::shared_ptr<SceneRenderer::Picture> SceneRenderer::SparePicture() {
  for (const std::shared_ptr<Picture>& spare : spares_) {
    if (spare.use_count() == 1) return spare;
  }
  spares_.push_back(std::make_shared<Picture>());
  return spares_.back();
}

std::shared_ptr<SceneRenderer::Picture> SceneRenderer::ReadSlot(StageSlot& slot, uint64_t* readback_ns) {
  if (!slot.staged) return nullptr;
  slot.staged = false;
  const uint64_t started = NowNs();
  uint8_t* data = nullptr;
  uint32_t line_size = 0;
  if (!gs_stagesurface_map(slot.surface, &data, &line_size)) return nullptr;
  std::shared_ptr<Picture> picture = SparePicture();
  const size_t row = static_cast<size_t>(slot.width) * 4;
  picture->pixels.resize(row * slot.height);
  picture->width = slot.width;
  picture->height = slot.height;
  if (line_size == row) {
    std::memcpy(picture->pixels.data(), data, row * slot.height);
  } else {
    for (uint32_t y = 0; y < slot.height; ++y) {
      std::memcpy(picture->pixels.data() + y * row, data + static_cast<size_t>(y) * line_size, row);
    }
  }
  gs_stagesurface_unmap(slot.surface);
  *readback_ns = NowNs() - started;
  return picture;
}

bool SceneRenderer::ComposesOnCpu() {
  bool busy = false;
  const bool zoomed = !manager_.ZoomedCellsOf(*this, &busy).empty();
  if (!busy) zoomedLast_ = zoomed;
  return !zoomedLast_;
}

// The published picture is handed out again when it still shows the page; the
// UI may read it at any time, so a change is composed into a spare buffer, which
// remembers what it shows: only the cells changed since are drawn.
bool SceneRenderer::Compose(float scale, uint32_t width, uint32_t height) {
  const uint64_t started = NowNs();
  obs_enter_graphics();  // scene changes happen inside the graphics context
  const bool plain = PlanPage(scene, scale, width, height, &plan_);
  obs_leave_graphics();
  if (!plain) {
    plan_.layers.clear();
    return false;
  }
  std::shared_ptr<Picture> published;
  {
    std::lock_guard<std::mutex> hold(pictureMutex_);
    published = picture_;
  }
  if (!composedLast_) {
    // The ring's staged pictures are older than this one.
    for (StageSlot& slot : slots_) slot.staged = false;
    composedLast_ = true;
  }
  std::shared_ptr<Picture> picture = published;
  const uint64_t compose_started = NowNs();
  if (picture == nullptr || !PageShowsPlan(plan_, *picture)) {
    picture = SparePicture();
    ComposePage(plan_, *picture);
  }
  const uint64_t compose_ns = NowNs() - compose_started;
  plan_.layers.clear();  // lets the camera pictures go
  composed_.fetch_add(1);
  Deliver(picture, started, compose_ns, picture != published);
  return true;
}

// A picture handed out again changes nothing the view shows: no frame notice, so
// the UI does not paint the same picture again on every tick.
void SceneRenderer::Deliver(const std::shared_ptr<Picture>& picture, uint64_t started_ns, uint64_t picture_ns,
                            bool changed) {
  {
    std::lock_guard<std::mutex> hold(pictureMutex_);
    picture_ = picture;
  }
  frames_.fetch_add(1);
  readbackNs_.fetch_add(picture_ns);
  passNs_.fetch_add(NowNs() - started_ns);
  {
    std::lock_guard<std::mutex> hold(samplesMutex_);
    if (readbackSamplesUs_.size() < kMaxReadbackSamples) {
      readbackSamplesUs_.push_back(static_cast<uint32_t>(picture_ns / 1000));
    }
  }
  if (changed) ++pictureSerial_;
  const int64_t id = textureId;
  if (changed && uiDelivery && id >= 1) manager_.MarkTextureFrameAvailable(id);
}

void SceneRenderer::Render() {
  std::lock_guard<std::mutex> guard(lock);
  if (scene == nullptr) return;
  UpdateRangeBackgrounds();
  // The render pipe's consumers take pictures whether or not a view pulls.
  const int64_t now = static_cast<int64_t>(NowNs());
  const bool pipe_due = pipeDelivery && pipe_.FrameDue(now);
  const bool capture_due = capture_ != nullptr && capture_->IsFrameDue(now);
  if (!uiDelivery && !pipe_due && !capture_due) {
    if ((capture_ != nullptr || pipeDelivery) && !composedLast_) KeepCameraTexturesCurrent();
    return;
  }
  ++ticks_;
  // A running capture counts as a view that pulls.
  if (!pipe_due && capture_ == nullptr && !Pulled()) {
    idleTicks_.fetch_add(1);
    return;
  }
  const bool at_once = mapAtOnceLeft_ > 0;
  if (at_once) --mapAtOnceLeft_;
  Pass(at_once);
  if (capture_due) FeedCapture(now);
  if (!pipe_due) return;
  std::shared_ptr<Picture> picture;
  {
    std::lock_guard<std::mutex> hold(pictureMutex_);
    picture = picture_;
  }
  if (picture == nullptr) return;
  pipe_.Deliver(ipc::PipePicture{picture->pixels.data(), picture->width, picture->height, pictureSerial_, picture},
                now);
}

void SceneRenderer::RenderAtOnce(obs_source_t* source) {
  std::lock_guard<std::mutex> guard(lock);
  if (scene == nullptr || !uiDelivery || !(active || pipeDelivery) || !Pulled()) return;
  if (source != nullptr) {
    obs_enter_graphics();  // scene changes happen inside the graphics context
    obs_sceneitem_t* item = ItemOfSource(scene, source);
    const bool shown = item != nullptr && obs_sceneitem_visible(item);
    obs_leave_graphics();
    if (!shown) return;
  }
  if (ComposesOnCpu()) {
    const Picture* before = nullptr;
    {
      std::lock_guard<std::mutex> hold(pictureMutex_);
      before = picture_.get();
    }
    const PassSize size = SizeOfPass();
    if (Compose(size.scale, size.width, size.height)) {
      std::lock_guard<std::mutex> hold(pictureMutex_);
      if (picture_.get() != before) {
        atOnce_.fetch_add(1);
        SCENE_LOG(debug, "texture %lld composed at once", static_cast<long long>(textureId.load()));
      }
      return;
    }
  }
  SCENE_LOG(debug, "texture %lld maps its next passes at once", static_cast<long long>(textureId.load()));
  mapAtOnceLeft_ = kMapAtOncePasses;
}

SceneRenderer::PassSize SceneRenderer::SizeOfPass() const {
  const uint32_t canvas_width = manager_.canvasWidth();
  const uint32_t canvas_height = manager_.canvasHeight();
  uint32_t wanted_width = wantedWidth_.load();
  uint32_t wanted_height = wantedHeight_.load();
  if (capture_ != nullptr) {
    // The capture's size is asked as well: the larger of the two.
    wanted_width = wanted_width == 0 ? capture_->width() : std::max(wanted_width, capture_->width());
    wanted_height = wanted_height == 0 ? capture_->height() : std::max(wanted_height, capture_->height());
  }
  double fit = 1.0;
  if (wanted_width > 0 && wanted_height > 0) {
    fit = std::min(
        {static_cast<double>(wanted_width) / canvas_width, static_cast<double>(wanted_height) / canvas_height, 1.0});
  }
  PassSize size;
  size.width = std::max(kMinWidth, static_cast<uint32_t>(std::lround(canvas_width * fit)));
  size.height =
      std::max(1u, static_cast<uint32_t>(std::lround(static_cast<double>(size.width) * canvas_height / canvas_width)));
  size.scale = static_cast<float>(size.width) / static_cast<float>(canvas_width);
  return size;
}

void SceneRenderer::Pass(bool at_once) {
  obs_source_t* scene_source = obs_scene_get_source(scene);
  if (scene_source == nullptr) return;
  const uint64_t started = NowNs();
  const uint32_t canvas_width = manager_.canvasWidth();
  const uint32_t canvas_height = manager_.canvasHeight();
  const PassSize size = SizeOfPass();
  const uint32_t width = size.width;
  const uint32_t height = size.height;
  const float scale = size.scale;

  if (ComposesOnCpu() && Compose(scale, width, height)) return;
  if (composedLast_) {
    composedLast_ = false;
    drawWarmUp_ = kDrawWarmUpPasses;
  }
  // A scene drawn for the first time (a texture just registered, a page change)
  // is not held back a tick either.
  at_once = at_once || scene != drawnScene_;
  drawnScene_ = scene;

  StageSlot& slot = slots_[nextSlot_];
  StageSlot& previous = slots_[(nextSlot_ + kStageSlots - 1) % kStageSlots];
  std::shared_ptr<Picture> picture;
  uint64_t readback_ns = 0;
  obs_enter_graphics();
  if (PrepareSlot(slot, width, height)) {
    gs_texrender_reset(slot.texrender);
    enum gs_color_space space = obs_source_get_color_space(scene_source, 0, nullptr);
    if (space == GS_CS_709_EXTENDED) space = GS_CS_709_SCRGB;
    if (gs_texrender_begin_with_color_space(slot.texrender, width, height, space)) {
      // Opaque camera pictures that fill the whole canvas leave nothing of the
      // clear to see; a target drawn for the first time at this size is cleared.
      const uint64_t area = static_cast<uint64_t>(width) * height;
      if (slot.clearedArea != area || !CamerasCoverCanvas(canvas_width, canvas_height)) {
        vec4 black;
        vec4_set(&black, 0.0f, 0.0f, 0.0f, 1.0f);
        gs_clear(GS_CLEAR_COLOR, &black, 0.0f, 0);
        slot.clearedArea = area;
      }
      gs_ortho(0.0f, static_cast<float>(canvas_width), 0.0f, static_cast<float>(canvas_height), -100.0f, 100.0f);
      gs_blend_state_push();
      gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
      SetRenderPixelScale(scale);
      obs_source_inc_showing(scene_source);
      DrawSceneItems(scale);
      DrawZoomedCells(scale, static_cast<int32_t>(width), static_cast<int32_t>(height));
      obs_source_dec_showing(scene_source);
      SetRenderPixelScale(1.0f);
      gs_blend_state_pop();
      gs_texrender_end(slot.texrender);
      gs_stage_texture(slot.surface, gs_texrender_get_texture(slot.texrender));
      slot.staged = true;
      nextSlot_ = (nextSlot_ + 1) % kStageSlots;
    }
  }
  if (at_once && slot.staged) {
    // Waits for this drawing once; what the tick before staged is older than it.
    previous.staged = false;
    gs_flush();
    picture = ReadSlot(slot, &readback_ns);
  } else {
    // The picture staged on the tick before is ready by now (or nearly): reading
    // it does not wait for the drawing just queued.
    at_once = false;
    picture = ReadSlot(previous, &readback_ns);
    gs_flush();
  }
  obs_leave_graphics();

  if (picture == nullptr) return;
  picture->marks.clear();  // read back: nothing of it is known to the CPU composition
  if (drawWarmUp_ > 0) {
    --drawWarmUp_;
    return;
  }
  if (at_once) atOnce_.fetch_add(1);
  Deliver(picture, started, readback_ns, true);
}

void* SceneRenderer::PreparePixelBuffer(int32_t* width, int32_t* height) {
  if (*width > 0 && *height > 0) {
    const bool first_ask = wantedWidth_.exchange(static_cast<uint32_t>(*width)) == 0;
    wantedHeight_ = static_cast<uint32_t>(*height);
    // The first size a view asks: its picture is made at once, not on the next tick.
    const int64_t id = textureId;
    if (first_ask && id >= 1) manager_.PassAtOnce(id);
  }
  pulledAtTick_ = ticks_.load();
  std::lock_guard<std::mutex> hold(pictureMutex_);
  given_ = picture_;
  if (given_ == nullptr) return nullptr;
  *width = static_cast<int32_t>(given_->width);
  *height = static_cast<int32_t>(given_->height);
  return given_->pixels.data();
}

std::shared_ptr<void> SceneRenderer::RetainPixelBuffer() {
  std::lock_guard<std::mutex> hold(pictureMutex_);
  return given_;
}

RenderStats SceneRenderer::stats() const {
  RenderStats stats{frames_.load(), composed_.load(), passNs_.load(), readbackNs_.load(), idleTicks_.load(),
                    ticks_.load(),   atOnce_.load(),   0,               0};
  std::lock_guard<std::mutex> hold(pictureMutex_);
  if (picture_ != nullptr) {
    stats.width = picture_->width;
    stats.height = picture_->height;
  }
  return stats;
}

std::vector<uint32_t> SceneRenderer::readbackSamplesUs() const {
  std::lock_guard<std::mutex> hold(samplesMutex_);
  return readbackSamplesUs_;
}

}  // namespace player
