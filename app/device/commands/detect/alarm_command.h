// The alarm and detection settings of a camera: the motion alarm of "set_alarm.cgi"
// (reply 0x600C), the PIR/human detection level, distance and humanoid detection
// (cmd 2106 commands 3 and 4), alarm push with its video length and recording mode
// (commands 8 and 9) and the human-detection sensitivity (cmd 2126). The fields keep
// what the device last reported or accepted. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "device/camera_device/device_layer.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class AlarmCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "AlarmCommand";
  explicit AlarmCommand(CameraDevice& session) : DeviceLayer(session) {}

  // Armed: every schedule slot on (-1), else all 0. The video length is the argument,
  // else the last known one; "CloudVideoDuration" is left out when it is -1 (or not
  // known). The length used is kept from any reply.
  QCoro::Task<bool> setAlarmMotionDetection(bool armed, int motionSensitivity,
                                            std::optional<int> videoDuration = std::nullopt);
  QCoro::Task<bool> getPirDetection();
  QCoro::Task<bool> getDetectionRange();
  QCoro::Task<bool> setPriDetection(int level);
  // Repeat the last known detection level (and distance); while either is unknown they
  // are read first (getDetectionRange), and a failed read sends nothing (false).
  QCoro::Task<bool> setDetectionRange(int distance);
  // Repeats the level and distance the same way.
  QCoro::Task<bool> setHuanoidDetection(int humanoidSwitch);
  // Skipped (false, nothing sent) within `minInterval` seconds of the last completed
  // run or while one runs. A "CloudVideoDuration" or "autoRecordMode" that is not a
  // whole number fails the run (logged, earlier values kept).
  QCoro::Task<bool> getAlarmParam(int minInterval);
  // Values not given are the last known ones; while one of them is unknown the alarm
  // push settings are read first (as getAlarmParam does), and a failed read sends
  // nothing (false). A length of -1 (also a device that reports none) sends the short
  // form.
  QCoro::Task<bool> setPriPush(std::optional<int> videoDuration, std::optional<bool> pushEnable = std::nullopt,
                               std::optional<bool> videoEnable = std::nullopt,
                               std::optional<int> autoRecordMode = std::nullopt);
  QCoro::Task<bool> getHumanDetectionLevel();
  QCoro::Task<bool> setHumanDetectionLevel(int sensitivity);

  std::optional<bool> pirPushEnable;
  std::optional<bool> pirPushVideoEnable;
  std::optional<int> pirDetection;
  std::optional<int> pirCloudVideoDuration;
  std::optional<int> pirLevel;
  std::optional<int> humanLevel;
  std::optional<int> distanceAdjust;
  std::optional<int> humanoidDetection;
  std::optional<int> autoRecordVideoMode;
  int64_t _alarmParamTime = 0;
  bool _isAlarmParamLoading = false;

 private:
  QCoro::Task<bool> readAlarmParam();
  // True once the PIR level (and the distance) are known, reading them when they are not.
  QCoro::Task<bool> knowDetectionValues(bool withDistance);
};

}  // namespace device
