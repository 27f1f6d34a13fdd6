#include "model/providers/settings/voice_type.h"

#include <array>

namespace model {

namespace voice_type {

constexpr std::array<const char*, 20> kNames{
    "None",           "Default",        "HumanDetection",  "FaceDetection",        "MotionDetection",
    "PackageDetection", "PetDetection", "VehicleDetection", "CryDetection",        "VoiceTypeAreaIntrusion",
    "PersonStay",     "IllegalParking", "CrossBorder",     "OffPostMonitor",       "CarRetrograde",
    "FireSmokeDetection", "BirdDetection", "ElectricBicycleDetection", "NoiseDetection", "LingerDetection"};
constexpr std::array<int, 7> kFirstSlots{1, 0, 1, 2, 3, 4, 5};

std::string valueOr(const std::map<std::string, std::string>& reply, const char* key) {
  auto found = reply.find(key);
  return found == reply.end() ? std::string() : found->second;
}

}  // namespace voice_type

int voiceSlotOf(VoiceType type) {
  const auto position = static_cast<size_t>(type);
  if (position < voice_type::kFirstSlots.size()) return voice_type::kFirstSlots[position];
  if (position < voice_type::kNames.size()) return static_cast<int>(position);
  return 1;
}

std::string toString(VoiceType type) {
  const auto position = static_cast<size_t>(type);
  return std::string("VoiceType.") + (position < voice_type::kNames.size() ? voice_type::kNames[position] : "None");
}

DeviceSoundModel DeviceSoundModel::fromReply(const std::map<std::string, std::string>& reply) {
  using voice_type::valueOr;
  return {valueOr(reply, "voicetype"), valueOr(reply, "switch"), valueOr(reply, "filename"),
          valueOr(reply, "playtimes"), valueOr(reply, "url")};
}

nlohmann::ordered_json DeviceSoundModel::toJson() const {
  nlohmann::ordered_json json;
  json["voicetype"] = voicetype;
  json["isOpen"] = isOpen;
  json["filename"] = filename;
  json["playtimes"] = playTimes;
  json["url"] = url;
  return json;
}

}  // namespace model
