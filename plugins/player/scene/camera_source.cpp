// The camera source "ppcs_source": decodes the compressed frames pushed into it
// (H.264, H.265, JPEG) and shows the newest picture in every scene item of the
// source; until a frame is decoded it shows the picture file of "currentFrame".
// A push only queues the frame: the source's own worker decodes every frame,
// scales the newest picture to the size the renderers draw it at and publishes it
// (CameraPictureOf): 4:2:0 planes, which pages composed on the CPU convert
// straight into their cells. Pictures that would be replaced before being shown
// are decoded (later frames need them) but never scaled or converted. The
// graphics library gets each picture as RGBA only while it draws the source
// (zoomed cells, captures, other scenes): a source it draws again after a pause
// hands its newest picture over once more.
#include <obs.h>
#include <util/platform.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <atomic>
#include <mutex>
#include <string>

#include "media/device_frame_head.h"
#include "scene/frame_decoder.h"
#include "scene/frame_output.h"
#include "scene/frame_queue.h"
#include "scene/pass_requests.h"
#include "scene/picture_loader.h"
#include "scene/source_types.h"

namespace player {

namespace {

// About two seconds of a camera stream; a source further behind drops frames.
constexpr size_t kQueuedFrames = 50;
// A drawn size not noted again within this time no longer holds the picture's size up.
constexpr uint64_t kDrawSizeHoldNs = 1'000'000'000;
// The graphics library keeps a picture only while it draws the source: pictures go
// to it while it drew the source within this time, and a source it draws again
// after longer hands its picture over again.
constexpr uint64_t kRedrawnAfterNs = 250'000'000;

class CameraSource {
 public:
  CameraSource(obs_source_t* source, obs_data_t* settings)
      : source_(source),
        settings_(settings),
        queue_([this](const QueuedFrame& frame, bool newest) { Handle(frame, newest); }, kQueuedFrames) {
    obs_source_set_async_unbuffered(source_, true);
    std::lock_guard<std::mutex> guard(lock_);
    ShowPicture(Setting("currentFrame"));
  }

  int32_t Push(const corvane_frame_desc& frame) {
    if ((frame.flags & CORVANE_FRAME_DECODE) == 0 || frame.payload == nullptr || frame.length == 0) return -1;
    const bool key = (frame.flags & CORVANE_FRAME_KEY) != 0 || media::IsKeyFrameType(frame.type);
    queue_.Push(key, frame.type, frame.flags, frame.payload, frame.length);
    return 0;
  }

  int32_t Refresh() {
    queue_.Refresh();
    return 0;
  }

  // The largest size a renderer drew the source at lately; it shrinks again once
  // the larger drawing has not been seen for a while.
  void NoteDrawSize(uint32_t width, uint32_t height, bool drawn) {
    const uint64_t now = os_gettime_ns();
    if (drawn && now - lastDrawnNs_.exchange(now) > kRedrawnAfterNs) queue_.Replay();
    const uint64_t packed = (static_cast<uint64_t>(width) << 32) | height;
    const uint64_t current = drawSize_.load();
    const uint64_t current_area = (current >> 32) * (current & 0xffffffffu);
    if (static_cast<uint64_t>(width) * height >= current_area || now - drawSizeNotedNs_.load() > kDrawSizeHoldNs) {
      drawSize_ = packed;
      drawSizeNotedNs_ = now;
    }
  }

  // Whether the graphics library drew the source lately: only then it takes pictures.
  bool DrawnLately() const { return os_gettime_ns() - lastDrawnNs_.load() <= kRedrawnAfterNs; }

  std::shared_ptr<const CameraPicture> published() const {
    std::lock_guard<std::mutex> hold(pictureMutex_);
    return published_;
  }

  CameraCounters counters() const {
    const FrameQueueCounters queued = queue_.counters();
    return CameraCounters{queued.pushed, queued.handled, shown_.load(), queued.dropped};
  }

  [[nodiscard]] bool WaitIdle(std::chrono::milliseconds timeout) const { return queue_.WaitIdle(timeout); }

 private:
  std::string Setting(const char* key) const {
    const char* value = obs_data_get_string(settings_, key);
    return value != nullptr ? value : "";
  }

  PictureSize DrawBox() const {
    // Not drawn lately: the full picture, so that a renderer that starts drawing
    // it has a sharp picture at once.
    if (os_gettime_ns() - drawSizeNotedNs_.load() > kDrawSizeHoldNs) return PictureSize{};
    const uint64_t packed = drawSize_.load();
    return PictureSize{static_cast<uint32_t>(packed >> 32), static_cast<uint32_t>(packed & 0xffffffffu)};
  }

  // On the worker. The first decoded picture after none changes what the
  // scenes holding the source show: their textures make a pass at once.
  void Handle(const QueuedFrame& frame, bool newest) {
    bool first_picture = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      const bool showed_video = showingVideo_;
      const uint64_t shown_before = shown_.load();
      if ((frame.flags & CORVANE_FRAME_AT_ONCE) != 0) atOnceWanted_ = true;
      HandleLocked(frame, newest);
      first_picture = showingVideo_ && !showed_video;
      // A frame after a seek may not be shown itself (newer ones wait): the next
      // picture shown is the one made at once.
      if (atOnceWanted_ && shown_.load() != shown_before) {
        atOnceWanted_ = false;
        first_picture = true;
      }
      if (frame.refresh) atOnceWanted_ = false;
    }
    if (first_picture) PassRequests::FirstCameraPicture(source_);
  }

  void HandleLocked(const QueuedFrame& frame, bool newest) {
    if (frame.replay) {
      if (newest) Replay();
      return;
    }
    if (frame.refresh) {
      decoder_.Close();
      showingVideo_ = false;
      ShowPicture(Setting("currentFrame"));
      return;
    }
    int codec = CodecOfFrameType(frame.type);
    if (codec == 0) codec = static_cast<int>(obs_data_get_int(settings_, "decode_id"));
    if (!showingVideo_) {
      // A new binding sets "currentFrame" (the loading picture) before its first push.
      const std::string picture = Setting("currentFrame");
      if (picture != shownPicture_) ShowPicture(picture);
    }
    const AVFrame* decoded = decoder_.Decode(codec, frame.payload.data(), frame.payload.size());
    if (decoded != nullptr) PublishDecodedSize(decoded->width, decoded->height);
    // A paused channel keeps its picture; its frames still feed the decoder's references.
    if (decoded == nullptr || (frame.flags & CORVANE_FRAME_PAUSED) != 0) return;
    // A newer frame waits: this picture would be replaced before it is shown. The
    // first picture of a stream is always shown.
    if (!newest && showingVideo_) return;
    const int64_t crop = obs_data_get_int(settings_, "croped_per");
    CameraPicture planes;
    if (DecodedPlanes(decoded, crop, DrawBox(), scratch_, &planes)) {
      planes.decoded = true;
      Show(std::move(planes));
    } else {
      RgbaPicture converted;
      if (!ConvertDecodedFrame(decoded, crop, DrawBox(), scratch_, &converted)) return;
      CameraPicture rgba = RgbaOf(converted.rgba->data(), converted.size, converted.rgba);
      rgba.decoded = true;
      Show(std::move(rgba));
    }
    showingVideo_ = true;
    shown_.fetch_add(1);
  }

  // Lock held. The stream's own size, as "width" and "height" of the settings
  // (full-size snapshots read them).
  void PublishDecodedSize(int width, int height) {
    if (width == publishedWidth_ && height == publishedHeight_) return;
    publishedWidth_ = width;
    publishedHeight_ = height;
    obs_data_set_int(settings_, "width", width);
    obs_data_set_int(settings_, "height", height);
  }

  static CameraPicture RgbaOf(const uint8_t* rgba, PictureSize size, std::shared_ptr<const void> owner) {
    CameraPicture picture;
    picture.rgba = rgba;
    picture.width = size.width;
    picture.height = size.height;
    picture.owner = std::move(owner);
    return picture;
  }

  // Lock held. Publishes the picture and hands it to the graphics library (which
  // copies it) when that draws the source.
  void Show(CameraPicture shown) {
    shown.serial = NextPictureSerial();
    auto picture = std::make_shared<const CameraPicture>(std::move(shown));
    {
      std::lock_guard<std::mutex> hold(pictureMutex_);
      published_ = picture;
    }
    if (DrawnLately()) Output(*picture);
  }

  // Lock held. The published picture handed to the graphics library again.
  void Replay() {
    std::shared_ptr<const CameraPicture> picture = published();
    if (picture != nullptr) Output(*picture);
  }

  // Lock held (the scratch is the worker's). To the graphics library, as RGBA.
  void Output(const CameraPicture& picture) {
    obs_source_frame out;
    RgbaPicture converted;
    if (picture.rgba != nullptr) {
      DescribeRgba(picture.rgba, PictureSize{picture.width, picture.height}, &out);
    } else if (scratch_.PlanesToRgba(picture, &converted)) {
      DescribeRgba(converted.rgba->data(), converted.size, &out);
    } else {
      return;
    }
    obs_source_output_video(source_, &out);
  }

  // Lock held. A missing picture leaves the source empty.
  void ShowPicture(const std::string& path) {
    shownPicture_ = path;
    shownPictureData_ = LoadPicture(path);
    if (shownPictureData_ == nullptr) {
      {
        std::lock_guard<std::mutex> hold(pictureMutex_);
        published_ = nullptr;
      }
      obs_source_output_video(source_, nullptr);
      return;
    }
    Show(RgbaOf(shownPictureData_->rgba.data(), PictureSize{shownPictureData_->width, shownPictureData_->height},
                shownPictureData_));
  }

  static uint64_t NextPictureSerial() {
    static std::atomic<uint64_t> serial{0};
    return serial.fetch_add(1) + 1;
  }

  obs_source_t* source_;
  obs_data_t* settings_;  // the source's own settings object, read as it changes
  std::mutex lock_;       // the decoder, scratch and shown state
  FrameDecoder decoder_;
  FrameScratch scratch_;
  bool showingVideo_ = false;
  bool atOnceWanted_ = false;  // the next picture shown makes a pass at once
  int publishedWidth_ = 0;
  int publishedHeight_ = 0;
  std::string shownPicture_;
  std::shared_ptr<const Picture> shownPictureData_;  // the placeholder shown
  mutable std::mutex pictureMutex_;                   // a leaf: the published picture
  std::shared_ptr<const CameraPicture> published_;
  std::atomic<uint64_t> lastDrawnNs_{0};
  std::atomic<uint64_t> drawSize_{0};
  std::atomic<uint64_t> drawSizeNotedNs_{0};
  std::atomic<uint64_t> shown_{0};
  FrameQueue queue_;  // last: its worker stops before the members it uses go
};

const char* CameraName(void*) { return "Camera"; }

void* CameraCreate(obs_data_t* settings, obs_source_t* source) { return new CameraSource(source, settings); }

void CameraDestroy(void* data) { delete static_cast<CameraSource*>(data); }

CameraSource* CameraOf(obs_source_t* source) {
  if (source == nullptr) return nullptr;
  const char* id = obs_source_get_id(source);
  if (id == nullptr || std::string(id) != CORVANE_CAMERA_SOURCE_ID) return nullptr;
  return static_cast<CameraSource*>(obs_obj_get_data(source));
}

}  // namespace

obs_source_info CameraSourceInfo() {
  obs_source_info info{};
  info.id = CORVANE_CAMERA_SOURCE_ID;
  info.type = OBS_SOURCE_TYPE_INPUT;
  info.output_flags = OBS_SOURCE_ASYNC_VIDEO | OBS_SOURCE_DO_NOT_DUPLICATE;
  info.get_name = CameraName;
  info.create = CameraCreate;
  info.destroy = CameraDestroy;
  return info;
}

int32_t CameraSourceUserFunc(void* data, const corvane_frame_desc* frame) {
  auto* camera = static_cast<CameraSource*>(data);
  return frame != nullptr ? camera->Push(*frame) : camera->Refresh();
}

void NoteCameraDrawSize(obs_source_t* source, uint32_t width, uint32_t height) {
  if (CameraSource* camera = CameraOf(source)) camera->NoteDrawSize(width, height, true);
}

bool CameraDrawnLately(obs_source_t* source) {
  CameraSource* camera = CameraOf(source);
  return camera != nullptr && camera->DrawnLately();
}

void NoteCameraComposeSize(obs_source_t* source, uint32_t width, uint32_t height) {
  if (CameraSource* camera = CameraOf(source)) camera->NoteDrawSize(width, height, false);
}

std::shared_ptr<const CameraPicture> CameraPictureOf(obs_source_t* source) {
  CameraSource* camera = CameraOf(source);
  return camera != nullptr ? camera->published() : nullptr;
}

bool CameraSourceCounters(obs_source_t* source, CameraCounters* out) {
  CameraSource* camera = CameraOf(source);
  if (camera == nullptr || out == nullptr) return false;
  *out = camera->counters();
  return true;
}

bool WaitCameraSourceIdle(obs_source_t* source, std::chrono::milliseconds timeout) {
  CameraSource* camera = CameraOf(source);
  return camera != nullptr && camera->WaitIdle(timeout);
}

}  // namespace player
