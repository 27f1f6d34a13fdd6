// The camera's sound for listening on the live view: "audiostream.cgi" start (G.711
// A-law when the camera offers it, else ADPCM) and stop, each repeated in the
// background until the camera answers 0x6031, and what the camera's status says it
// can do. A layer of the session. UI thread only.
#pragma once

#include <string>

#include "device/camera_device/device_layer.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

inline constexpr int kAudioStreamReplyId = 0x6031;

class VoiceCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "VoiceCommand";
  explicit VoiceCommand(CameraDevice& session) : DeviceLayer(session) {}

  // The answer of the first write. After a successful write the text is written again
  // when no 0x6031 reply came within 3 s, at most three more times.
  QCoro::Task<bool> startSoundStream();
  QCoro::Task<bool> stopSoundStream();

  // From the last status record: "support_g711a" / "EchoCancellationVer" set and not "0".
  bool supportG711() const;
  bool supportbothWay() const;

 private:
  QCoro::Task<bool> soundStream(std::string text);
};

}  // namespace device
