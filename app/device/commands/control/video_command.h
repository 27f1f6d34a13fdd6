// The live stream and the picture of a camera: stream start and stop, resolution,
// orientation, brightness, contrast, mains frequency, volumes, night vision and
// full-colour modes ("camera_control.cgi", 0x6012), the time overlay
// ("set_misc.cgi"), the picture parameters ("get_camera_params.cgi", 0x6003), the
// DHT switch (cmd 4114) and the decoding mode (cmd 2105). A layer of the session; its
// fields are the last known picture values. UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "device/camera_device/device_layer.h"
#include "device/commands/control/camera_params.h"
#include "device/listener.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class P2PBasisDevice;

inline constexpr int kCameraControlReplyId = 0x6012;
inline constexpr int kCameraParamsReplyId = 0x6003;

// The index is the value the device receives, except superHD (100).
enum class VideoResolution { none, high, general, unknown, low, superHD };
std::string toString(VideoResolution resolution);
std::string toString(VideoDirection direction);
// The value "substream=" / "param=16&value=" carries.
int valueSent(VideoResolution resolution);

// (session, resolution, direction) whenever either changes.
using VideoChangeListener = Listener<P2PBasisDevice&, VideoResolution, VideoDirection>;

class VideoCommand : public DeviceLayer, public CameraParamValues {
 public:
  static constexpr const char* kLayerName = "VideoCommand";
  explicit VideoCommand(CameraDevice& session) : DeviceLayer(session) {}

  // Stores the resolution (whatever the write answers), then writes the live-stream
  // request; the write's answer.
  QCoro::Task<bool> startStream(VideoResolution resolution);
  // A camera's stop, or {"live_stop":{}} to an NVR.
  QCoro::Task<bool> stopStream(bool isNVR = false);

  // camera_control.cgi setters: true when the device answered with "result" "0";
  // the field changes only then. The stored resolution or direction again sends
  // nothing and answers true.
  QCoro::Task<bool> changeResolution(VideoResolution resolution);
  QCoro::Task<bool> changeDirection(VideoDirection direction);
  QCoro::Task<bool> changeBrightness(int value);
  QCoro::Task<bool> changeContrast(int value);
  QCoro::Task<bool> changeLightMode(int value);  // 1 = 60 Hz, 0 = 50 Hz
  // Parameter 24 the microphone, 25 the speaker volume.
  QCoro::Task<bool> changeVolume(int param, int value);
  // No value: false, nothing sent.
  QCoro::Task<bool> changeNightVision(std::optional<int> value);
  QCoro::Task<bool> fullColorChangeNightVision(int value);
  QCoro::Task<bool> fullColorChangeNightVisionChild(int mode);
  QCoro::Task<bool> fullColorTiming(int start, int stop);
  QCoro::Task<bool> fullColorTimingDefault();
  // 1 shows the time overlay, 0 hides it; the first reply of any id answers.
  QCoro::Task<bool> changeShowTime(int value);

  // A new read unless the last one began less than `minAge` ago (a read that timed
  // out counts) or one is in flight; whether a reply came.
  QCoro::Task<bool> getCameraParams(std::chrono::seconds minAge);
  QCoro::Task<bool> getDHTEnable();
  QCoro::Task<bool> getVideoDecodingMode();

  VideoResolution resolution() const { return _resolution; }
  VideoDirection direction() const { return _direction; }
  // Store the value; a change is told to the VideoChangeListener listeners.
  void setResolution(VideoResolution resolution);
  void setDirection(VideoDirection direction);

  int videoFormat = 0;
  int64_t _cameraParamsTime = 0;  // epochMs() of the last read's start; 0: never read
  bool _isCameraParamsLoading = false;

 private:
  // Writes a camera_control text and answers whether the device accepted it.
  QCoro::Task<bool> control(std::optional<std::string> text);
  void notifyChange();

  VideoResolution _resolution = VideoResolution::general;
  VideoDirection _direction = VideoDirection::none;
};

}  // namespace device
