// Second-generation AI detection of a camera over cmd 4500: service support
// (command 0), the five kinds' switches (1), and per kind a read (10, 12, 14, 16, 18)
// and a setting of one parameter (11, 13, 15, 17, 19). Every session gets one. The
// kind fields hold switch states, not capabilities. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "device/commands/detect/ai_v2_text.h"
#include "device/commands/feature_command.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class AiDetectV2 : public FeatureCommand, public AiDetectV2Text {
 public:
  explicit AiDetectV2(CameraDevice& command) : FeatureCommand(command, "AiDetectV2") {}

  // True when "support" is "1", whatever "result" says.
  QCoro::Task<bool> checkNewAIServiceSupport();
  QCoro::Task<bool> getAIAllDetectionSwitchStatus();

  QCoro::Task<bool> getAIHumanDetectionParams();
  QCoro::Task<bool> setAIHumanDetectionEnable(int enable);
  QCoro::Task<bool> setAIHumanDetectionSensitivity(int sensitivity);
  QCoro::Task<bool> setAIHumanDetectionFrame(int frame);
  QCoro::Task<bool> setAIHumanDetectionTrack(int track);
  QCoro::Task<bool> setAIHumanDetectionAlarmSound(int alarmSound);
  QCoro::Task<bool> setAIHumanDetectionAlarmSoundVolume(int volume);
  QCoro::Task<bool> setAIHumanDetectionAlarmLight(int alarmLight);

  QCoro::Task<bool> getAIVehicleDetectionParams();
  QCoro::Task<bool> setAIVehicleDetectionEnable(int enable);
  QCoro::Task<bool> setAIVehicleDetectionSensitivity(int sensitivity);

  QCoro::Task<bool> getAIPetDetectionParams();
  QCoro::Task<bool> setAIPetDetectionEnable(int enable);
  QCoro::Task<bool> setAIPetDetectionSensitivity(int sensitivity);

  QCoro::Task<bool> getAIPackageDetectionParams();
  QCoro::Task<bool> setAIPackageDetectionEnable(int enable);
  QCoro::Task<bool> setAIPackageDetectionSensitivity(int sensitivity);
  // The area text: "area_x_N=x&area_y_N=y" for N from 1 to 6, joined by "&", whole
  // numbers; any other text is refused (false, nothing written).
  QCoro::Task<bool> setAIPackageDetectionArea(std::string area);

  QCoro::Task<bool> getAIAreaDetectionParams();
  QCoro::Task<bool> setAIAreaDetectionEnable(int enable);
  QCoro::Task<bool> setAIAreaDetectionDetectType(int detectType);
  QCoro::Task<bool> setAIAreaDetectionAlarmSound(int alarmSound);
  QCoro::Task<bool> setAIAreaDetectionAlarmSoundVolume(int volume);
  QCoro::Task<bool> setAIAreaDetectionAlarmLight(int alarmLight);
  QCoro::Task<bool> setAIAreaDetectionArea(std::string area);

  bool supportAIDetection = false;
  std::optional<bool> supportAIDetectionHuman;
  std::optional<bool> supportAIDetectionCar;
  std::optional<bool> supportAIDetectionPet;
  std::optional<bool> supportAIDetectionPackage;
  std::optional<bool> supportAIDetectionArea;
  std::optional<ReplyMap> aiV2HumanConfigMap;
  std::optional<ReplyMap> aiV2VehicleConfigMap;
  std::optional<ReplyMap> aiV2PetConfigMap;
  std::optional<ReplyMap> aiV2PackageConfigMap;
  std::optional<ReplyMap> aiV2NearbyConfigMap;

  enum class Kind { human, vehicle, pet, package, area };

 private:
  QCoro::Task<bool> readKind(Kind kind);
  // A setting of one parameter; an "enable" setting takes the kind's switch from the reply.
  QCoro::Task<bool> setKind(Kind kind, const char* name, int value);
  QCoro::Task<bool> setArea(Kind kind, std::string area);
};

}  // namespace device
