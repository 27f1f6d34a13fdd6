// The cells of a device player in the compositor: binding of replay cells, the
// frame push of replays, the capture of a cell's picture into its device texture,
// snapshots, and the release of a live cell.
#include <graphics/matrix4.h>
#include <obs.h>

#include <cstring>

#include "device_player/capture_showing.h"
#include "device_player/jpeg_writer.h"
#include "device_player/ruv_device.h"
#include "plugin/player_log.h"
#include "scene/scene_items.h"
#include "scene/source_entry.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace {

constexpr int32_t kJpegQuality = 90;

player::VideoLayoutManager& Layouts() { return *player::VideoLayoutManager::GetInstance(); }

const char* BoundEvent(int32_t mode) {
  switch (mode) {
    case 0:
      return "LivePlayOK";
    case 1:
      return "RecordPlayOK";
    default:
      return "CloudRecordPlayOK";
  }
}

bool ValidCell(int32_t mode, int32_t channel) {
  return mode >= 0 && mode < kModes && channel >= 0 && channel < kChannels;
}

// Copies `height` rows of `row_bytes` from a mapped surface with its own pitch.
void CopyRows(const uint8_t* from, uint32_t pitch, uint8_t* to, size_t row_bytes, uint32_t height) {
  if (pitch == row_bytes) {
    std::memcpy(to, from, row_bytes * height);
    return;
  }
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(to + y * row_bytes, from + static_cast<size_t>(y) * pitch, row_bytes);
}

// Every colour byte of the RGBA picture is zero.
bool WhollyBlack(const uint8_t* pixels, uint32_t width, uint32_t height) {
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  for (size_t i = 0; i < bytes; ++i)
    if ((i & 3) != 3 && pixels[i] != 0) return false;
  return true;
}

// Every alpha byte of the RGBA picture is zero.
bool WhollyTransparent(const uint8_t* pixels, uint32_t width, uint32_t height) {
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  for (size_t i = 3; i < bytes; i += 4)
    if (pixels[i] != 0) return false;
  return true;
}

// How many wholly black frames a cell capture skips before it writes one.
constexpr int kBlackFramesBeforeWriting = 50;
// A few ticks even at a low canvas rate; a stopped compositor (the process ends)
// costs the quit no more.
constexpr std::chrono::milliseconds kShownCellCaptureWait{500};

}  // namespace

void RUVDevice::CaptureShownCell(int32_t channel, const std::string& path, obs_source_t* source) {
  obs_source_t* replaced = nullptr;
  {
    std::lock_guard<std::mutex> guard(snapshotMutex);
    snapshotChannel = channel;
    snapshotScale = 1.0;
    snapshotPath = path;
    snapshotOriginal = 0;
    snapshotBlackFrames = 0;
    snapshotMode = 0;
    snapshotArmedAt = std::chrono::steady_clock::now();
    if (source != nullptr) {
      replaced = std::exchange(snapshotShownSource, source);
      snapshotShownSince = std::chrono::steady_clock::now() - CaptureWarmUp();
    }
  }
  EndShowing(replaced);
  CaptureRenderTarget(0, channel);
  if (!WaitForCapturePass(kShownCellCaptureWait))
    PLAYER_LOG(warn, "Snapshot of channel %d not taken: the compositor did not tick", channel);
}

int32_t RUVDevice::initialRcordPlayRender(int32_t channel, int64_t codec_id, int32_t mode) {
  if (!ValidCell(mode, channel)) return 2;
  RenderTarget& target = renderTargets[mode][channel];
  if (target.source != nullptr) return 0;
  if (mode == 1 && recordType == 3 && nvrChannelSlot[channel] >= 0) target.position = nvrChannelSlot[channel];
  const std::string key = "-" + std::to_string(clientPtr) + "-" + std::to_string(channel);
  int32_t position = target.position;
  obs_sceneitem_t* item = Layouts().BindPlaySource(key, position, mode);
  if (item == nullptr) return 2;
  obs_source_t* source = obs_sceneitem_get_source(item);
  int64_t id = 0;
  {
    std::lock_guard<std::mutex> guard(target.mutex);
    target.position = position;
    target.source = source;
    target.HoldSceneItem(item);
  }
  id = target.RegisterTexture();
  if (id < 0) {
    PLAYER_LOG(error, "initialRcordPlayRender failed to register texture, mode=%d channel=%d", mode, channel);
    Layouts().UpdateSourceFrameState(source, mode, player::kPlaceholderEmpty, "");
    std::lock_guard<std::mutex> guard(target.mutex);
    target.source = nullptr;
    target.HoldSceneItem(nullptr);
    target.textureId = id;
    target.bound = false;
    return 2;
  }
  Layouts().CacheTexture(id, source);
  {
    std::lock_guard<std::mutex> guard(target.mutex);
    target.textureId = id;
  }
  const player::LiveEventCallback callback = GetModeCallback(mode);
  if (callback) callback(BoundEvent(mode), id, target.position, channel, 0);
  obs_data_t* settings = obs_source_get_settings(source);
  obs_data_set_int(settings, "decode_id", codec_id);
  obs_data_set_int(settings, "sensor_id", channel);
  obs_data_set_int(settings, "client_pid", clientPtr);
  obs_data_set_int(settings, "play_type", mode);
  obs_data_set_string(settings, "currentFrame", obs_data_get_string(settings, "loaddingFrame"));
  obs_data_release(settings);
  return 1;
}

bool RUVDevice::PushRecordFrame(const app_source_frame* frame, uint32_t channel, uint32_t mode) {
  if (mode > 2 || channel > 15 || frame == nullptr || frame->payload.empty()) return false;
  const int32_t codec_id = CodecIdOfFrameType(frame->head.type);
  if (codec_id == 0) {
    PLAYER_LOG(warn, "Skip unsupported record frame type, mode=%d channel=%d type=%d len=%u", mode, channel,
               frame->head.type, static_cast<unsigned>(frame->payload.size()));
    return false;
  }
  const auto m = static_cast<int32_t>(mode);
  const auto c = static_cast<int32_t>(channel);
  if (initialRcordPlayRender(c, codec_id, m) == 2) return false;
  obs_source_t* source = renderTargets[m][c].source;
  if (source == nullptr) return false;
  uint32_t flags = PushFlagsOfFrameType(frame->head.type);
  const uint32_t bit = 1u << channel;
  if ((picturesAtOnce[m].fetch_and(~bit) & bit) != 0) flags |= CORVANE_FRAME_AT_ONCE;
  const corvane_frame_desc desc{frame->head.type, static_cast<uint32_t>(frame->payload.size()), flags,
                                frame->payload.data()};
  corvane_source_user_func(source, &desc, desc.length, 0, this);
  if ((m == 1 || m == 2) && modeFrameHook[m].load() != 0) CaptureRenderTarget(m, c);
  return true;
}

void RUVDevice::ReleaseLiveTexture(int32_t channel) {
  if (channel < 0 || channel >= kChannels) return;
  RenderTarget& target = renderTargets[0][channel];
  {
    std::lock_guard<std::mutex> guard(target.mutex);
    if (target.source == nullptr || !target.bound) return;
    target.bound = false;
    Layouts().UnregisterTexture(target.textureId, nullptr);
    Layouts().UpdateSourceFrameState(target.source, 0, player::kPlaceholderEmpty, "");
    Layouts().UncacheTexture(target.textureId);
    if (liveCallback) liveCallback("LiveModeTextureSizeChanged", target.textureId, -1, channel, 0);
  }
  target.Reset();
}

// ---- snapshots ----

bool RUVDevice::GiveUpStaleSnapshot(bool otherMode) {
  if (snapshotMode == -1) return false;
  if (!otherMode && std::chrono::steady_clock::now() - snapshotArmedAt < kSnapshotPendingLimit) return false;
  PLAYER_LOG(warn, "Snapshot given up without a frame: mode:%d channel:%d fname:%s", snapshotMode, snapshotChannel,
             snapshotPath.c_str());
  snapshotMode = -1;
  return true;
}

bool RUVDevice::QueueBehindPendingSnapshot(QueuedSnapshot request) {
  if (snapshotMode == -1) return false;
  // The cells of one mode are drawn while its page shows: a request of another mode
  // (the end of live play's, left when its page went) would hold this one for good.
  if (GiveUpStaleSnapshot(snapshotMode != request.mode)) return false;
  if (queuedSnapshots.size() >= kMaxQueuedSnapshots) {
    PLAYER_LOG(warn, "Snapshot dropped: %zu already wait, fname:%s", queuedSnapshots.size(), request.path.c_str());
    return true;
  }
  queuedSnapshots.push_back(std::move(request));
  return true;
}

void RUVDevice::ArmNextQueuedSnapshot() {
  while (true) {
    QueuedSnapshot next;
    {
      std::lock_guard<std::mutex> guard(snapshotMutex);
      if (snapshotMode != -1 || queuedSnapshots.empty()) return;
      next = std::move(queuedSnapshots.front());
      queuedSnapshots.pop_front();
    }
    if (next.original) {
      SnapshotOriginal(next.mode, next.channel, next.path, next.scale);
    } else {
      Snapshot(next.mode, next.channel, next.path, next.scale);
    }
    bool armed = false;
    {
      std::lock_guard<std::mutex> guard(snapshotMutex);
      armed = snapshotMode != -1;
    }
    if (armed) {
      CaptureRenderTarget(next.mode, next.channel);
      return;
    }
    PLAYER_LOG(warn, "Queued snapshot not taken: mode:%d channel:%d fname:%s", next.mode, next.channel,
               next.path.c_str());
  }
}

void RUVDevice::Snapshot(int32_t mode, int32_t channel, const std::string& path, double scale) {
  if (mode < 0 || channel > 15 || path.empty()) return;
  std::lock_guard<std::mutex> guard(snapshotMutex);
  if (QueueBehindPendingSnapshot({mode, channel, path, scale, false})) return;
  snapshotArmedAt = std::chrono::steady_clock::now();
  snapshotChannel = channel;
  if (scale > 0) snapshotScale = scale;
  snapshotPath = path;
  snapshotOriginal = 0;
  snapshotBlackFrames = 0;
  snapshotMode = mode;
}

void RUVDevice::SnapshotOriginal(int32_t mode, int32_t channel, const std::string& path, double scale) {
  if (mode < 0 || mode >= kModes || channel < 0 || channel > 15 || path.empty()) return;
  obs_enter_graphics();
  std::lock_guard<std::mutex> guard(snapshotMutex);
  obs_source_t* source = renderTargets[mode][channel].source;
  if (source == nullptr || QueueBehindPendingSnapshot({mode, channel, path, scale, true})) {
    obs_leave_graphics();
    return;
  }
  obs_data_t* settings = obs_source_get_settings(source);
  const auto width = static_cast<uint32_t>(obs_data_get_int(settings, "width"));
  const auto height = static_cast<uint32_t>(obs_data_get_int(settings, "height"));
  obs_data_release(settings);
  gs_texrender_destroy(snapshotTexrender);
  gs_stagesurface_destroy(snapshotStagesurface);
  snapshotTexrender = nullptr;
  snapshotStagesurface = nullptr;
  if (width > 0 && height > 0 && width <= kMaxCellSide && height <= kMaxCellSide) {
    snapshotStagesurface = gs_stagesurface_create(width, height, GS_RGBA);
    if (snapshotStagesurface == nullptr) PLAYER_LOG(error, "Failed to create Snapshot stagesurface");
    snapshotTexrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    if (snapshotTexrender == nullptr) PLAYER_LOG(error, "Failed to create Snapshot texrender");
  }
  obs_leave_graphics();
  if (snapshotStagesurface == nullptr || snapshotTexrender == nullptr) return;
  snapshotSource = source;
  snapshotPixels.assign(static_cast<size_t>(width) * height * 4, 0);
  snapshotOriginal = 1;
  snapshotBlackFrames = 0;
  snapshotChannel = channel;
  if (scale > 0) snapshotScale = scale;
  snapshotPath = path;
  snapshotWidth = width;
  snapshotHeight = height;
  snapshotMode = mode;
  snapshotArmedAt = std::chrono::steady_clock::now();
  // The camera source scales its pictures to the largest size it is drawn at:
  // the next pictures come at the stream's own size.
  player::NoteCameraDrawSize(source, width, height);
}

// Inside the graphics context: draws the source (through the item's transform, or
// scaled to fit) into the renderer at width × height and copies the picture out.
bool RUVDevice::RenderSourceInto(gs_texrender_t* texrender, gs_stagesurf_t* surface, obs_source_t* source,
                                 obs_sceneitem_t* item, bool scale_to_fit, uint32_t width, uint32_t height,
                                 uint8_t* out) {
  gs_texrender_reset(texrender);
  enum gs_color_space space = obs_source_get_color_space(source, 0, nullptr);
  if (space == GS_CS_709_EXTENDED) space = GS_CS_709_SCRGB;
  if (!gs_texrender_begin_with_color_space(texrender, width, height, space)) return false;
  vec4 black;
  vec4_set(&black, 0.0f, 0.0f, 0.0f, 1.0f);
  gs_clear(GS_CLEAR_COLOR, &black, 0.0f, 0);
  gs_ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100.0f, 100.0f);
  gs_blend_state_push();
  gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
  obs_source_inc_showing(source);
  gs_matrix_push();
  const uint32_t source_width = obs_source_get_width(source);
  const uint32_t source_height = obs_source_get_height(source);
  if (item == nullptr || scale_to_fit) {
    if (source_width > 0 && source_height > 0) {
      gs_matrix_scale3f(static_cast<float>(width) / source_width, static_cast<float>(height) / source_height, 1.0f);
    }
  } else {
    matrix4 transform;
    player::ItemDrawTransform(item, &transform);
    vec2 origin;
    obs_sceneitem_get_pos(item, &origin);
    matrix4_translate3f(&transform, &transform, -origin.x, -origin.y, 0.0f);
    gs_matrix_mul(&transform);
  }
  obs_source_video_render(source);
  gs_matrix_pop();
  obs_source_dec_showing(source);
  gs_blend_state_pop();
  gs_texrender_end(texrender);
  gs_stage_texture(surface, gs_texrender_get_texture(texrender));
  uint8_t* data = nullptr;
  uint32_t pitch = 0;
  if (!gs_stagesurface_map(surface, &data, &pitch)) return false;
  CopyRows(data, pitch, out, static_cast<size_t>(width) * 4, height);
  gs_stagesurface_unmap(surface);
  return true;
}

void RUVDevice::CaptureRenderTarget(int32_t mode, int32_t channel) {
  if (!ValidCell(mode, channel)) return;
  captureWanted[mode].fetch_or(1u << channel);
  EnsureCaptureTick();
}

void RUVDevice::ShowNextPicturesAtOnce(int32_t mode) {
  if (mode >= 0 && mode < kModes) picturesAtOnce[mode] = (1u << kChannels) - 1;
}

bool RUVDevice::ShowFirstPicture(obs_source_t* source) {
  // Replay cells only: live cells are shown through the page textures, which make
  // their own passes at once.
  bool looked = true;
  for (int32_t mode = 1; mode < kModes; ++mode) {
    if (modeFrameHook[mode].load() == 0) continue;
    for (int32_t channel = 0; channel < kChannels; ++channel) {
      RenderTarget& target = renderTargets[mode][channel];
      // The render thread may wait for this pass while a thread holding the cell's
      // lock waits for it: a busy cell is left to the next tick's capture.
      std::unique_lock<std::mutex> lock(target.mutex, std::try_to_lock);
      if (!lock.owns_lock()) {
        captureWanted[mode].fetch_or(1u << channel);
        looked = false;
        continue;
      }
      if (target.source != source || !target.renderToBuffer) continue;
      if (target.ComposeLocked(target.cachedItem) != RenderTarget::Composed::kShown) continue;
      target.unchangedPasses = 0;
      PLAYER_LOG(debug, "cell %d of mode %d shows its first picture at once", channel, mode);
      if (target.textureId > kLastNonTextureId) Layouts().MarkTextureFrameAvailable(target.textureId);
    }
  }
  return looked;
}

// A cell libobs does not draw: drawn on the CPU from the source's newest picture.
// A pass that finds no newer picture asks for the next few passes, so that a
// picture decoded just after this one is taken on the next tick, not at the next push.
void RUVDevice::ComposeCapture(int32_t mode, int32_t channel, RenderTarget& target, bool stretched) {
  constexpr int kPassesAfterPush = 3;
  switch (target.ComposeLocked(stretched)) {
    case RenderTarget::Composed::kShown:
      target.unchangedPasses = 0;
      if (target.textureId > kLastNonTextureId) Layouts().MarkTextureFrameAvailable(target.textureId);
      break;
    case RenderTarget::Composed::kUnchanged:
    case RenderTarget::Composed::kNothing:
      if (++target.unchangedPasses <= kPassesAfterPush) captureWanted[mode].fetch_or(1u << channel);
      break;
  }
}

void RUVDevice::RunWantedCaptures() {
  for (int32_t mode = 0; mode < kModes; ++mode) {
    uint32_t wanted = captureWanted[mode].exchange(0);
    for (int32_t channel = 0; wanted != 0; ++channel, wanted >>= 1)
      if ((wanted & 1u) != 0) CaptureRenderTargetNow(mode, channel);
  }
}

void RUVDevice::CaptureRenderTargetNow(int32_t mode, int32_t channel) {
  RenderTarget& target = renderTargets[mode][channel];
  bool pending = false;
  bool gaveUp = false;
  {
    std::lock_guard<std::mutex> guard(snapshotMutex);
    // Requests wait behind one that no frame comes for: it gives way on any pass.
    if (!queuedSnapshots.empty()) gaveUp = GiveUpStaleSnapshot(false);
  }
  if (gaveUp) ArmNextQueuedSnapshot();
  {
    std::lock_guard<std::mutex> guard(snapshotMutex);
    pending = snapshotMode == mode && snapshotChannel == channel;
  }
  if (!target.renderToBuffer && !pending) return;
  // The pass runs inside the graphics context, and other threads take the cell's
  // lock before they ask for that context: a cell held elsewhere waits for the next
  // pass rather than block the render thread.
  std::unique_lock<std::mutex> lock(target.mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    captureWanted[mode].fetch_or(1u << channel);
    return;
  }
  // A cell's size follows its item when the UI pulls it; a cell not pulled yet (or
  // one not drawn to a buffer) is sized here. A size changed since the last pull
  // gives the cell a new texture below.
  if (target.pixelsSize == 0 || !target.renderToBuffer) {
    int32_t prepared_width = 0;
    int32_t prepared_height = 0;
    if (!target.PrepareLocked(&prepared_width, &prepared_height)) return;
  }
  if (target.sceneItem == nullptr || target.pixelsSize == 0) return;
  if (target.stagesurface == nullptr) {
    PLAYER_LOG(error, "RenderTarget no stagesurface");
    return;
  }
  if (target.texrender == nullptr) {
    PLAYER_LOG(error, "RenderTarget no texrender");
    return;
  }
  uint8_t* drawing = target.DrawingPixels();
  if (drawing == nullptr) return;
  // Each layout has its own items: the cell is drawn as the current page shows it,
  // and a layout change that resized it gives the cell a texture of the new size.
  obs_source_t* source = target.source;
  obs_sceneitem_t* shown = Layouts().FindSceneItemBySource(source, -1);
  obs_sceneitem_t* item = shown != nullptr ? shown : target.sceneItem;
  const bool scale_to_fit = shown == nullptr && target.cachedItem;
  auto release_shown = [shown] {
    if (shown != nullptr) obs_sceneitem_release(shown);
  };
  // A cell the graphics library does not draw (on no shown page, or on a page
  // composed on the CPU) is drawn on a few ticks first.
  if (pending && (shown == nullptr || !player::CameraDrawnLately(source))) {
    const auto now = std::chrono::steady_clock::now();
    obs_source_t* replaced = nullptr;
    bool start_showing = false;
    bool warming = false;
    {
      std::lock_guard<std::mutex> guard(snapshotMutex);
      if (snapshotShownSource != source) {
        replaced = std::exchange(snapshotShownSource, source);
        snapshotShownSince = now;
        start_showing = true;
      }
      warming = now - snapshotShownSince < CaptureWarmUp();
    }
    warming = warming || !CaptureTicksDone(source);
    EndShowing(replaced);
    if (start_showing) ShowForCapture(source, item);
    if (warming) return;  // the request stays for a later frame
  }
  obs_enter_graphics();
  vec2 bounds;
  obs_sceneitem_get_bounds(item, &bounds);
  if (static_cast<uint32_t>(bounds.x) != target.width || static_cast<uint32_t>(bounds.y) != target.height) {
    obs_leave_graphics();
    release_shown();
    target.ReregisterTexture(GetModeCallback(mode), mode, channel);
    return;
  }
  // Only a snapshot, or a source libobs draws anyway (a zoomed cell of a page), is
  // drawn by libobs here: libobs takes the picture of a source it did not draw
  // lately only a tick after a first draw asked for it.
  if (!pending && !player::CameraDrawnLately(source)) {
    obs_leave_graphics();
    release_shown();
    ComposeCapture(mode, channel, target, scale_to_fit);
    return;
  }
  player::NoteCameraDrawSize(source, target.width, target.height);
  const bool drawn = RenderSourceInto(target.texrender, target.stagesurface, source, item, scale_to_fit, target.width,
                                      target.height, drawing);
  // Over the opaque clear, only a source texture not yet filled leaves every pixel
  // transparent: such a picture is never shown, the last whole one stays.
  if (!drawn || WhollyTransparent(drawing, target.width, target.height)) {
    obs_leave_graphics();
    release_shown();
    return;
  }
  target.PublishDrawing();
  {
    std::lock_guard<std::mutex> guard(snapshotMutex);
    if (snapshotMode == mode && snapshotChannel == channel) {
      if (snapshotOriginal != 0) {
        // The source must have reached the stream's own size first.
        if (snapshotSource != nullptr && obs_source_get_width(snapshotSource) == snapshotWidth &&
            obs_source_get_height(snapshotSource) == snapshotHeight &&
            RenderSourceInto(snapshotTexrender, snapshotStagesurface, snapshotSource, nullptr, true, snapshotWidth,
                             snapshotHeight, snapshotPixels.data())) {
          const bool written =
              WriteJpegFile(snapshotPixels.data(), static_cast<int32_t>(snapshotWidth),
                            static_cast<int32_t>(snapshotHeight), snapshotPath.c_str(), 1.0f, kJpegQuality);
          PLAYER_LOG(warn, "Snapshot origin frame ret:%d mode:%d channel:%d fname:%s", written ? 1 : 0, mode, channel,
                     snapshotPath.c_str());
          snapshotMode = -1;
        } else if (snapshotSource != nullptr) {
          player::NoteCameraDrawSize(snapshotSource, snapshotWidth, snapshotHeight);
        }
      } else if (snapshotBlackFrames < kBlackFramesBeforeWriting &&
                 WhollyBlack(target.pixels, target.width, target.height)) {
        ++snapshotBlackFrames;  // the request stays for a later frame
      } else {
        const bool written =
            WriteJpegFile(target.pixels, static_cast<int32_t>(target.width), static_cast<int32_t>(target.height),
                          snapshotPath.c_str(), static_cast<float>(snapshotScale), kJpegQuality);
        PLAYER_LOG(warn, "Snapshot frame ret:%d mode:%d channel:%d fname:%s", written ? 1 : 0, mode, channel,
                   snapshotPath.c_str());
        snapshotMode = -1;
      }
    }
  }
  obs_source_t* shown_for_snapshot = nullptr;
  {
    std::lock_guard<std::mutex> guard(snapshotMutex);
    if (snapshotMode == -1) shown_for_snapshot = std::exchange(snapshotShownSource, nullptr);
  }
  obs_leave_graphics();
  release_shown();
  EndShowing(shown_for_snapshot);
  ArmNextQueuedSnapshot();
  if (target.textureId > kLastNonTextureId) Layouts().MarkTextureFrameAvailable(target.textureId);
}

}  // namespace device_player
