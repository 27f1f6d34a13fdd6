// The page-share capture hooks of the manager and the capture operations of the
// scene renderers (page_share_capture.h).
#include "scene/scene_renderer.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

constexpr size_t kMaxSessionIdBytes = 128;
constexpr int32_t kMaxWidth = 3840;
constexpr int32_t kMaxHeight = 2160;
constexpr int32_t kMaxFramesPerSecond = 30;
constexpr int32_t kMinBitrate = 128000;
constexpr int32_t kMaxBitrate = 20000000;

// Works on the signed values, so the callers' later casts to uint32_t cannot turn a negative
// number into a huge size. A rate of at least 1 also keeps the capture's interval from dividing by
// zero.
bool ValidCapture(int64_t texture_id, const std::string& session_id, int32_t width, int32_t height,
                  int32_t frames_per_second) {
  return texture_id >= 0 && !session_id.empty() && session_id.size() <= kMaxSessionIdBytes && width >= 2 &&
         width <= kMaxWidth && height >= 2 && height <= kMaxHeight && frames_per_second >= 1 &&
         frames_per_second <= kMaxFramesPerSecond;
}

}  // namespace

bool VideoLayoutManager::StartPageShareH264(int64_t texture_id, const std::string& session_id, int32_t width,
                                            int32_t height, int32_t frames_per_second, int32_t bitrate,
                                            PageSharePacketSink on_packet) {
  if (!ValidCapture(texture_id, session_id, width, height, frames_per_second) || bitrate < kMinBitrate ||
      bitrate > kMaxBitrate || !on_packet) {
    return false;
  }
  // The shared pointer keeps the renderer alive for the whole call, even if it is removed from the
  // textures meanwhile.
  const std::shared_ptr<SceneRenderer> renderer = textures_.Find(texture_id);
  return renderer != nullptr &&
         renderer->StartH264Capture(session_id, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    static_cast<uint32_t>(frames_per_second), static_cast<uint32_t>(bitrate),
                                    std::move(on_packet));
}

bool VideoLayoutManager::StartPageShareFrameSource(int64_t texture_id, const std::string& session_id, int32_t width,
                                                   int32_t height, int32_t frames_per_second,
                                                   PageShareFrameSink on_frame) {
  if (!ValidCapture(texture_id, session_id, width, height, frames_per_second) || !on_frame) return false;
  const std::shared_ptr<SceneRenderer> renderer = textures_.Find(texture_id);
  return renderer != nullptr &&
         renderer->StartI420Capture(session_id, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    static_cast<uint32_t>(frames_per_second), std::move(on_frame));
}

bool VideoLayoutManager::StopPageShareCapture(int64_t texture_id, const std::string& session_id) {
  if (texture_id < 0 || session_id.empty()) return false;
  const std::shared_ptr<SceneRenderer> renderer = textures_.Find(texture_id);
  return renderer != nullptr && renderer->StopCapture(session_id);
}

// An empty session id matches whatever capture a renderer has. Renderers without one return false,
// which is ignored here.
void VideoLayoutManager::StopAllPageShareCaptures() {
  for (const std::shared_ptr<SceneRenderer>& renderer : CopyRenderers()) (void)renderer->StopCapture({});
}

bool SceneRenderer::StartH264Capture(const std::string& session_id, uint32_t width, uint32_t height,
                                     uint32_t frames_per_second, uint32_t bitrate, PageSharePacketSink on_packet) {
  // The null frame callback is what selects encoding: the capture's worker goes on to H.264 only
  // when no frame callback is set.
  return StartCapture(
      PageShareCaptureSettings{session_id, width, height, frames_per_second, bitrate, std::move(on_packet), nullptr});
}

bool SceneRenderer::StartI420Capture(const std::string& session_id, uint32_t width, uint32_t height,
                                     uint32_t frames_per_second, PageShareFrameSink on_frame) {
  // With a frame callback set, the worker hands out the converted picture and returns before
  // encoding, so the bitrate stays 0.
  return StartCapture(
      PageShareCaptureSettings{session_id, width, height, frames_per_second, 0, nullptr, std::move(on_frame)});
}

// The old capture ends under the lock: no tick feeds it meanwhile, and its worker
// never takes the lock.
bool SceneRenderer::StartCapture(PageShareCaptureSettings settings) {
  std::lock_guard<std::mutex> guard(lock);
  if (scene == nullptr || !active) return false;
  // Starting a session that is already there reports success and keeps the existing capture; the
  // new size, rate and callback are dropped.
  if (capture_ != nullptr && capture_->sessionId() == settings.sessionId) return true;
  // On a first start capture_ is null and this returns at once. Otherwise the old worker is joined
  // before the new capture is built, except when the call comes from that worker's own callback.
  EndPageShareCapture(std::move(capture_));
  capture_ = std::make_unique<PageShareCapture>(std::move(settings));
  return true;
}

bool SceneRenderer::StopCapture(const std::string& session_id) {
  std::unique_ptr<PageShareCapture> stopped;
  {
    std::lock_guard<std::mutex> guard(lock);
    // A different session id leaves the capture alone, so a late stop for a replaced session
    // cannot end its successor.
    if (capture_ == nullptr || (!session_id.empty() && capture_->sessionId() != session_id)) return false;
    // Moving it out under the lock leaves capture_ null, so of two concurrent stops only one gets
    // the capture and the other returns false.
    stopped = std::move(capture_);
  }
  EndPageShareCapture(std::move(stopped));  // waits for its worker, outside the lock
  return true;
}

// Reads capture_ without taking lock, while StartCapture and StopCapture change it under lock, so
// the caller has to hold it.
void SceneRenderer::FeedCapture(int64_t now_ns) {
  std::shared_ptr<Picture> picture;
  {
    std::lock_guard<std::mutex> hold(pictureMutex_);
    // Copying the shared pointer keeps the pixels alive after pictureMutex_ is released, so the
    // mutex is not held during the frame copy.
    picture = picture_;
  }
  if (picture == nullptr || capture_ == nullptr) return;
  // Rows are packed, hence the stride of width * 4; the timestamp goes from nanoseconds to
  // microseconds.
  capture_->SubmitFrame(picture->pixels.data(), picture->width, picture->height, picture->width * 4, now_ns / 1000);
}

}  // namespace player
