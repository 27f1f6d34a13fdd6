#include "scene/scene_renderer.h"

#include <obs.h>

#include <chrono>
#include <cstring>

#include "scene/scene_items.h"
#include "scene/scene_log.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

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
  if (textureId >= 0) SCENE_LOG(error, "---------------SceneRenderer release --------<<");
  ReleaseGraphics();
  if (ownsScene && scene != nullptr) obs_scene_release(scene);
}

void SceneRenderer::ReleaseGraphics() {
  if (texrender_ == nullptr && stageSurface_ == nullptr) return;
  obs_enter_graphics();
  gs_texrender_destroy(texrender_);
  gs_stagesurface_destroy(stageSurface_);
  obs_leave_graphics();
  texrender_ = nullptr;
  stageSurface_ = nullptr;
  texrenderFormat_ = -1;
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
    obs_data_t* settings = obs_source_get_settings(obs_sceneitem_get_source(camera));
    const bool empty = StringSetting(settings, "currentFrame") == StringSetting(settings, "emptyFrame");
    obs_data_release(settings);
    if (obs_sceneitem_visible(background) != empty) obs_sceneitem_set_visible(background, empty);
  }
}

void SceneRenderer::Render() {
  std::lock_guard<std::mutex> guard(lock);
  if (scene == nullptr) return;
  UpdateRangeBackgrounds();
  // The render pipe and page-share captures add their own consumers here; without
  // them only the UI texture takes pictures.
  if (!uiDelivery) return;
  obs_source_t* scene_source = obs_scene_get_source(scene);
  if (scene_source == nullptr) return;
  const uint64_t started = NowNs();
  const uint32_t width = manager_.canvasWidth();
  const uint32_t height = manager_.canvasHeight();
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  bool picture = false;
  uint64_t readback_ns = 0;

  obs_enter_graphics();
  if (texrender_ != nullptr && texrenderFormat_ != GS_RGBA) ReleaseGraphics();
  if (texrender_ == nullptr) {
    texrender_ = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    if (texrender_ == nullptr) {
      SCENE_LOG(error, "Failed to create scene texrender");
    } else {
      texrenderFormat_ = GS_RGBA;
    }
  }
  if (stageSurface_ == nullptr) {
    stageSurface_ = gs_stagesurface_create(width, height, GS_RGBA);
    if (stageSurface_ == nullptr) SCENE_LOG(error, "Failed to create scene stagesurface");
  }
  if (pixelBuffer_.size() < bytes) pixelBuffer_.assign(bytes, 0);
  if (texrender_ != nullptr && stageSurface_ != nullptr) {
    gs_texrender_reset(texrender_);
    enum gs_color_space space = obs_source_get_color_space(scene_source, 0, nullptr);
    if (space == GS_CS_709_EXTENDED) space = GS_CS_709_SCRGB;
    if (gs_texrender_begin_with_color_space(texrender_, width, height, space)) {
      vec4 black;
      vec4_set(&black, 0.0f, 0.0f, 0.0f, 1.0f);
      gs_clear(GS_CLEAR_COLOR, &black, 0.0f, 0);
      gs_ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100.0f, 100.0f);
      gs_blend_state_push();
      gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
      obs_source_inc_showing(scene_source);
      obs_source_video_render(scene_source);
      DrawZoomedCells(static_cast<int32_t>(width), static_cast<int32_t>(height));
      obs_source_dec_showing(scene_source);
      gs_blend_state_pop();
      gs_texrender_end(texrender_);

      const uint64_t readback_started = NowNs();
      gs_stage_texture(stageSurface_, gs_texrender_get_texture(texrender_));
      uint8_t* data = nullptr;
      uint32_t line_size = 0;
      if (gs_stagesurface_map(stageSurface_, &data, &line_size)) {
        const size_t row = static_cast<size_t>(width) * 4;
        for (uint32_t y = 0; y < height; ++y) {
          std::memcpy(pixelBuffer_.data() + y * row, data + static_cast<size_t>(y) * line_size, row);
        }
        gs_stagesurface_unmap(stageSurface_);
        picture = true;
      }
      readback_ns = NowNs() - readback_started;
    }
  }
  obs_leave_graphics();

  if (!picture) return;
  hasPicture_ = true;
  pictureWidth_ = width;
  pictureHeight_ = height;
  frames_.fetch_add(1);
  readbackNs_.fetch_add(readback_ns);
  passNs_.fetch_add(NowNs() - started);
  const int64_t id = textureId;
  if (id >= 1) manager_.MarkTextureFrameAvailable(id);
}

void* SceneRenderer::PreparePixelBuffer(int32_t* width, int32_t* height) {
  lock.lock();
  if (!hasPicture_) {
    lock.unlock();
    return nullptr;
  }
  *width = static_cast<int32_t>(pictureWidth_);
  *height = static_cast<int32_t>(pictureHeight_);
  return pixelBuffer_.data();
}

void SceneRenderer::ReleasePixelBuffer() { lock.unlock(); }

RenderStats SceneRenderer::stats() const { return RenderStats{frames_.load(), passNs_.load(), readbackNs_.load()}; }

}  // namespace player
