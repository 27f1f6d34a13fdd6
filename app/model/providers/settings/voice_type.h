// The kinds of detection a device voice belongs to, positions 0 to 19, and the device's
// voice slot ("voicetype") of each; what a device plays in one slot.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace model {

enum class VoiceType {
  None,
  Default,
  HumanDetection,
  FaceDetection,
  MotionDetection,
  PackageDetection,
  PetDetection,
  VehicleDetection,
  CryDetection,
  VoiceTypeAreaIntrusion,
  PersonStay,
  IllegalParking,
  CrossBorder,
  OffPostMonitor,
  CarRetrograde,
  FireSmokeDetection,
  BirdDetection,
  ElectricBicycleDetection,
  NoiseDetection,
  LingerDetection,
};

// The device's slot of a kind: 0→1, 1→0, 2→1, 3→2, 4→3, 5→4, 6→5, 7..19 the position;
// a position beyond 19 gives 1.
int voiceSlotOf(VoiceType type);
// "VoiceType." and the value's name.
std::string toString(VoiceType type);

// What a device plays in one slot; all texts.
class DeviceSoundModel {
 public:
  std::string voicetype;
  std::string isOpen;  // "1" when the voice is switched on
  std::string filename;
  std::string playTimes;
  std::string url;

  // From the device's reply statements "voicetype", "switch", "filename", "playtimes", "url".
  static DeviceSoundModel fromReply(const std::map<std::string, std::string>& reply);
  // "voicetype", "isOpen", "filename", "playtimes", "url", in this order.
  nlohmann::ordered_json toJson() const;
};

}  // namespace model
