// The AI recognition result an alarm message can carry: the targets seen and the
// summary line shown in place of the message type's name, from the device's own AI
// alarm codes, the cloud's AI log of a file, or the cloud's AI recognition service.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Where a result came from. Kept by the device list provider's family of types.
enum class AIMessageType { aiCloud, aiRavelin, aiRecognize };
// "AIMessageType." and the member name.
std::string toString(AIMessageType type);

class AIRecognizeResult {
 public:
  // The tags of the targets seen.
  static constexpr std::string_view kHuman = "Human", kCar = "Car", kAnimal = "Animal", kExpress = "Express";

  std::optional<std::string> fileId;
  std::optional<std::string> summary;
  std::optional<int64_t> startTime;
  std::optional<int64_t> endTime;
  std::optional<std::vector<std::string>> tags;
  std::optional<AIMessageType> aiType;

  // Device codes "137" to "151": tags in table order and the translated summary; any
  // other code: no tags and an empty summary.
  void transformTagsAndSummaryFromDZ(std::string_view code);
  // Server target texts to tags: exactly "人" Human, else containing "车" Car, else
  // containing "宠" Animal, else nothing. None when an element is not a text.
  static std::optional<std::vector<std::string>> transformTagsFromServer(const nlohmann::json& targets);
  // The name part of the server summary ("人、车辆、宠物"); none when an element is not a text.
  static std::optional<std::string> summaryNameFromServer(const nlohmann::json& targets);
  // The translation of "有@name出现" with that name; none when an element is not a text.
  static std::optional<std::string> concatenateSummary(const nlohmann::json& targets);

  bool operator==(const AIRecognizeResult&) const = default;
};

}  // namespace model
