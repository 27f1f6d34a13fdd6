// Special cameras: pet feeders ("get_feeder_param.cgi", 0x6201: child lock, LED and
// do-not-disturb periods, also kept per device in the preferences), the AI companion
// of pet cameras (cmd 4148: greeting mode and language, kept in the preferences) and
// baby care (cmd 4120: cry and noise detection). FeederCommand and DogActionCommand
// are layers of the session, BabyCareCommand a feature sub-command. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/camera_device/device_layer.h"
#include "device/commands/camera_command.h"
#include "device/commands/feature_command.h"
#include "device/records/control_lists.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

inline constexpr int kFeederParamReplyId = 0x6201;

class FeederCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "FeederCommand";
  explicit FeederCommand(CameraDevice& session) : DeviceLayer(session) {}

  // True when the reply holds "lock_status", "led_status" or "dnd_num"; then the
  // cache below is replaced and saved. Otherwise nothing changes.
  QCoro::Task<bool> getFeederParam();

  // The preference writers (device id and value; the store's success).
  static bool setFeederChildLockStatusValue(const std::string& did, int64_t value);
  static bool setFeederLedStatusValue(const std::string& did, int64_t value);
  static bool setFeederDndPlansValue(const std::string& did, const std::string& json);
  // The periods as the preference text: a JSON array of {"id","days","status"}.
  static std::string dndPlansJson(const std::vector<FeederDndPlan>& plans);

  std::optional<ReplyMap> feederParamMap;
  std::optional<int64_t> feederChildLockStatus;
  std::optional<int64_t> feederLedStatus;
  std::vector<FeederDndPlan> feederDndPlans;

 private:
  void _updateFeederParamCache(const ReplyMap& map);
  bool _saveFeederParamCache();
};

class DogActionCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "DogActionCommand";
  explicit DogActionCommand(CameraDevice& session) : DeviceLayer(session) {}

  // Stores the mode value (0 when the greeting is off, else the sub-type + 1) and the
  // language; false (logged) at the first value missing or not a number, with what
  // was stored before it kept.
  QCoro::Task<bool> getAiAgentModelType();

  static bool setAiDeviceModeTypeValue(const std::string& did, int64_t value);
  static bool setAiDeviceLanguageValue(const std::string& did, int64_t value);
};

class BabyCareCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::babyCareCommand;
  explicit BabyCareCommand(CameraDevice& command) : FeatureCommand(command, "BabyCareCommand") {}

  // True when "result" is "0".
  QCoro::Task<bool> controlCryDetectData(int on, int sensitivity, int interval);
  QCoro::Task<bool> getCryDetectData();
  QCoro::Task<bool> controlNoiseDetectData(int on, int sensitivity, int interval);
  QCoro::Task<bool> getNoiseDetectData();

  std::optional<int64_t> cryDetectSwitchFlag;
  std::optional<int64_t> cryDetectSensitivity;
  std::optional<int64_t> cryDetectInterval;
  std::optional<int64_t> noiseDetectSwitchFlag;
  std::optional<int64_t> noiseDetectSensitivity;
  std::optional<int64_t> noiseDetectInterval;
};

}  // namespace device
