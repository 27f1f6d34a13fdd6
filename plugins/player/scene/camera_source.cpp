// The camera source "ppcs_source": decodes the compressed frames pushed into it
// (H.264, H.265, JPEG) and shows the newest picture in every scene item of the
// source; until a frame is decoded it shows the picture file of "currentFrame".
// Frames are decoded on the pushing thread and handed to the compositor as
// asynchronous video, which converts and uploads them on its render thread.
#include <obs.h>

#include <mutex>
#include <string>

#include "scene/frame_decoder.h"
#include "scene/frame_output.h"
#include "scene/picture_loader.h"
#include "scene/source_types.h"

namespace player {

namespace {

class CameraSource {
 public:
  CameraSource(obs_source_t* source, obs_data_t* settings) : source_(source), settings_(settings) {
    obs_source_set_async_unbuffered(source_, true);
    std::lock_guard<std::mutex> guard(lock_);
    ShowPicture(Setting("currentFrame"));
  }

  int32_t Push(const corvane_frame_desc& frame) {
    if ((frame.flags & CORVANE_FRAME_DECODE) == 0 || frame.payload == nullptr || frame.length == 0) return -1;
    int codec = CodecOfFrameType(frame.type);
    if (codec == 0) codec = static_cast<int>(obs_data_get_int(settings_, "decode_id"));
    std::lock_guard<std::mutex> guard(lock_);
    if (!showingVideo_) {
      // A new binding sets "currentFrame" (the loading picture) before its first push.
      const std::string picture = Setting("currentFrame");
      if (picture != shownPicture_) ShowPicture(picture);
    }
    const AVFrame* decoded = decoder_.Decode(codec, frame.payload, frame.length);
    // A paused channel keeps its picture; its frames still feed the decoder's references.
    if (decoded == nullptr || (frame.flags & CORVANE_FRAME_PAUSED) != 0) return 0;
    obs_source_frame out;
    if (!DescribeDecodedFrame(decoded, obs_data_get_int(settings_, "croped_per"), scratch_, &out)) return 0;
    obs_source_output_video(source_, &out);
    showingVideo_ = true;
    return 0;
  }

  int32_t Refresh() {
    std::lock_guard<std::mutex> guard(lock_);
    decoder_.Close();
    showingVideo_ = false;
    ShowPicture(Setting("currentFrame"));
    return 0;
  }

 private:
  std::string Setting(const char* key) const {
    const char* value = obs_data_get_string(settings_, key);
    return value != nullptr ? value : "";
  }

  // Lock held. A missing picture leaves the source empty.
  void ShowPicture(const std::string& path) {
    shownPicture_ = path;
    const std::shared_ptr<const Picture> picture = LoadPicture(path);
    if (picture == nullptr) {
      obs_source_output_video(source_, nullptr);
      return;
    }
    obs_source_frame out;
    DescribePicture(*picture, &out);
    obs_source_output_video(source_, &out);
  }

  obs_source_t* source_;
  obs_data_t* settings_;  // the source's own settings object, read as it changes
  std::mutex lock_;
  FrameDecoder decoder_;
  FrameScratch scratch_;
  bool showingVideo_ = false;
  std::string shownPicture_;
};

const char* CameraName(void*) { return "Camera"; }

void* CameraCreate(obs_data_t* settings, obs_source_t* source) { return new CameraSource(source, settings); }

void CameraDestroy(void* data) { delete static_cast<CameraSource*>(data); }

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

}  // namespace player
