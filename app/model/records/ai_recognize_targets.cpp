#include "model/records/ai_recognize_result.h"

namespace model {

namespace {

// A target's tag and its word in a server summary.
struct Target {
  std::string_view tag;
  std::string_view word;
};
// A server target's mapping: exactly "人", else containing "车", else containing "宠";
// none for any other target (parcels have no server mapping).
std::optional<Target> serverTarget(const std::string& text) {
  if (text == "人") return Target{AIRecognizeResult::kHuman, "人"};
  if (text.find("车") != std::string::npos) return Target{AIRecognizeResult::kCar, "车辆"};
  if (text.find("宠") != std::string::npos) return Target{AIRecognizeResult::kAnimal, "宠物"};
  return std::nullopt;
}

template <typename Visit>
bool forEachServerTarget(const nlohmann::json& targets, Visit visit) {
  if (!targets.is_array()) return false;
  for (const auto& element : targets) {
    if (!element.is_string()) return false;
    if (const auto target = serverTarget(element.get<std::string>())) visit(*target);
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> AIRecognizeResult::transformTagsFromServer(const nlohmann::json& targets) {
  std::vector<std::string> found;
  if (!forEachServerTarget(targets, [&](const Target& t) { found.emplace_back(t.tag); })) return std::nullopt;
  return found;
}

std::optional<std::string> AIRecognizeResult::summaryNameFromServer(const nlohmann::json& targets) {
  std::string name;
  if (!forEachServerTarget(targets, [&](const Target& t) {
        if (!name.empty()) name += "、";
        name += t.word;
      }))
    return std::nullopt;
  return name;
}

}  // namespace model
