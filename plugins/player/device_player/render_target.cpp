#include "device_player/render_target.h"

#include <obs.h>

#include <cmath>
#include <cstring>

#include "plugin/player_log.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace {

player::VideoLayoutManager& LayoutManager() { return *player::VideoLayoutManager::GetInstance(); }

bool ValidSide(float side) { return std::isfinite(side) && side >= 1.0f && side <= static_cast<float>(kMaxCellSide); }

const char* SizeChangedEvent(int32_t mode) {
  switch (mode) {
    case 0:
      return "LiveModeTextureSizeChanged";
    case 1:
      return "RecordModeTextureSizeChanged";
    default:
      return "CloudModeTextureSizeChanged";
  }
}

}  // namespace

RenderTarget::~RenderTarget() {
  Reset();
  mutexReady = false;
  frames.Clear();
  HoldSceneItem(nullptr);
}

void RenderTarget::HoldSceneItem(obs_sceneitem_t* item) {
  if (item != nullptr) obs_sceneitem_addref(item);
  obs_sceneitem_t* old = sceneItem;
  sceneItem = item;
  if (old != nullptr) obs_sceneitem_release(old);
}

void* RenderTarget::ProvidePixels(int32_t* out_width, int32_t* out_height) {
  if (out_width == nullptr || out_height == nullptr) return nullptr;
  std::unique_lock<std::mutex> lock(mutex);
  if (!PrepareLocked(out_width, out_height)) return nullptr;
  // A first pull (or one after a resize) finds nothing drawn at this size: the
  // stream's newest picture is drawn at once rather than on a later tick.
  if (pixels == nullptr && ComposeLocked(cachedItem) == Composed::kShown) {
    PLAYER_LOG(debug, "texture %lld drawn at its first pull", static_cast<long long>(textureId));
  }
  if (pixels == nullptr) return nullptr;  // nothing drawn yet
  lock.release();  // held until ReleaseBuffer
  return pixels;
}

bool RenderTarget::PrepareLocked(int32_t* out_width, int32_t* out_height) {
  if (source == nullptr) return false;
  obs_sceneitem_t* found = LayoutManager().FindSceneItemBySource(source, -1);
  obs_sceneitem_t* item = found;
  bool own_item = false;
  if (item == nullptr && sceneItem != nullptr && obs_sceneitem_get_source(sceneItem) == source) {
    item = sceneItem;
    own_item = true;
  }
  if (item == nullptr) {
    pixelsSize = 0;
    return false;
  }
  obs_enter_graphics();
  vec2 bounds;
  obs_sceneitem_get_bounds(item, &bounds);
  if (!ValidSide(bounds.x) || !ValidSide(bounds.y)) {
    *out_width = 0;
    *out_height = 0;
    pixelsSize = 0;
    obs_leave_graphics();
    if (found != nullptr) obs_sceneitem_release(found);
    return false;
  }
  const auto w = static_cast<uint32_t>(bounds.x);
  const auto h = static_cast<uint32_t>(bounds.y);
  if (item != sceneItem || w != width || h != height) {
    DestroySurfaces();
    ReleasePixels();
    if (w != width || h != height) PLAYER_LOG(info, "Update sceneitem size %d x %d to %d x %d", width, height, w, h);
    if (item != sceneItem) HoldSceneItem(item);
  }
  *out_width = static_cast<int32_t>(w);
  *out_height = static_cast<int32_t>(h);
  width = w;
  height = h;
  cachedItem = own_item;
  if (stagesurface == nullptr) {
    stagesurface = gs_stagesurface_create(w, h, GS_RGBA);
    if (stagesurface == nullptr) PLAYER_LOG(error, "Failed to create stagesurface");
  }
  if (texrender == nullptr) {
    texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    if (texrender == nullptr) PLAYER_LOG(error, "Failed to create texrender");
  }
  obs_leave_graphics();
  if (found != nullptr) obs_sceneitem_release(found);
  const uint64_t bytes = static_cast<uint64_t>(w) * h * 4;
  if (stagesurface == nullptr || texrender == nullptr || bytes == 0) {
    pixelsSize = 0;
    return false;
  }
  pixelsSize = bytes;
  return true;
}

void RenderTarget::ReleaseBuffer() {
  if (mutexReady) mutex.unlock();
}

std::shared_ptr<void> RenderTarget::RetainFrame() { return frames.Retain(); }

int64_t RenderTarget::RegisterTexture() {
  return LayoutManager().RegisterRetainedTexture(
      [](void* owner, int32_t* w, int32_t* h) { return static_cast<RenderTarget*>(owner)->ProvidePixels(w, h); }, this,
      [](void* owner) { static_cast<RenderTarget*>(owner)->ReleaseBuffer(); },
      [](void* owner) { return static_cast<RenderTarget*>(owner)->RetainFrame(); });
}

void RenderTarget::ReregisterTexture(const player::LiveEventCallback& callback, int32_t mode, int32_t channel) {
  PLAYER_LOG(warn, "RenderTarget size was changed,need to update.");
  const char* event = SizeChangedEvent(mode);
  if (!callback) {
    PLAYER_LOG(error, "ReregisterTexture missing callback, mode=%d channel=%d", mode, channel);
    return;
  }
  const int64_t old_id = textureId;
  if (!LayoutManager().UnregisterTexture(old_id, nullptr)) {
    PLAYER_LOG(error, "ReregisterTexture failed to unregister texture, mode=%d channel=%d texture_id=%lld", mode,
               channel, static_cast<long long>(old_id));
    return;
  }
  LayoutManager().UncacheTexture(old_id);
  obs_enter_graphics();
  DestroySurfaces();
  obs_leave_graphics();
  ReleasePixels();
  const int64_t id = RegisterTexture();
  if (id < 0) {
    PLAYER_LOG(error, "ReregisterTexture failed to register texture, mode=%d channel=%d old_texture_id=%lld", mode,
               channel, static_cast<long long>(old_id));
    textureId = id;
    callback(event, old_id, id, channel, 0);
    return;
  }
  LayoutManager().CacheTexture(id, source);
  textureId = id;
  callback(event, old_id, id, channel, 0);
}

uint8_t* RenderTarget::DrawingPixels() {
  return frames.Drawing(static_cast<size_t>(pixelsSize));
}

void RenderTarget::PublishDrawing() {
  frames.Publish();
  pixels = frames.Shown();
}

RenderTarget::Composed RenderTarget::ComposeLocked(bool stretched) {
  if (source == nullptr || pixelsSize == 0 || width == 0 || height == 0) return Composed::kNothing;
  std::shared_ptr<const player::CameraPicture> picture = player::CameraPictureOf(source);
  if (picture == nullptr || !picture->decoded) return Composed::kNothing;
  // The source's next pictures come at the cell's size (and, drawn by the CPU, are
  // not handed to the graphics library).
  player::NoteCameraComposeSize(source, width, height);
  if (pixels != nullptr && picture->serial == composedSerial) return Composed::kUnchanged;
  const uint64_t serial = picture->serial;
  player::ComposeCameraCell(std::move(picture), width, height, stretched, composed);
  uint8_t* drawing = DrawingPixels();
  if (drawing == nullptr || composed.pixels.size() != pixelsSize) return Composed::kNothing;
  std::memcpy(drawing, composed.pixels.data(), composed.pixels.size());
  PublishDrawing();
  composedSerial = serial;
  return Composed::kShown;
}

void RenderTarget::ReleasePixels() {
  frames.Clear();
  pixels = nullptr;
  composed = player::PagePicture{};
  composedSerial = 0;
}

void RenderTarget::DestroySurfaces() {
  if (texrender != nullptr) gs_texrender_destroy(texrender);
  if (stagesurface != nullptr) gs_stagesurface_destroy(stagesurface);
  texrender = nullptr;
  stagesurface = nullptr;
}

void RenderTarget::ResetLocked() {
  position = 0;
  bound = false;
  cachedItem = false;
  textureId = 0;
  source = nullptr;
  ReleasePixels();
  pixelsSize = 0;
  unchangedPasses = 0;
  if (texrender != nullptr || stagesurface != nullptr) {
    obs_enter_graphics();
    DestroySurfaces();
    obs_leave_graphics();
  }
}

void RenderTarget::Reset() {
  if (!mutexReady) return;
  std::lock_guard<std::mutex> guard(mutex);
  ResetLocked();
}

}  // namespace device_player
