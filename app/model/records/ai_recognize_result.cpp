#include "model/records/ai_recognize_result.h"

#include <algorithm>
#include <array>

#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace model {

namespace {

// Bit 0 Human, 1 Car, 2 Animal, 3 Express: tags in that order.
constexpr std::array<std::string_view, 4> kTags{AIRecognizeResult::kHuman, AIRecognizeResult::kCar,
                                                AIRecognizeResult::kAnimal, AIRecognizeResult::kExpress};

// Device codes 137..151: their targets and summary key.
struct CodeRow {
  unsigned targets;
  std::string_view summaryKey;
};
constexpr std::array<CodeRow, 15> kCodes{{
    {0b0100, shell::trNoop("宠物出现")},  // 137
    {0b0001, shell::trNoop("人出现")},  // 138
    {0b0010, shell::trNoop("车出现")},  // 139
    {0b0011, shell::trNoop("人、车出现")},  // 140
    {0b0101, shell::trNoop("人、宠物出现")},  // 141
    {0b0110, shell::trNoop("车、宠物出现")},  // 142
    {0b0111, shell::trNoop("人、车、宠物出现")},  // 143
    {0b1000, shell::trNoop("包裹出现")},  // 144
    {0b1001, shell::trNoop("人、包裹出现")},  // 145
    {0b1010, shell::trNoop("车、包裹出现")},  // 146
    {0b1100, shell::trNoop("宠物、包裹出现")},  // 147
    {0b1011, shell::trNoop("人、车、包裹出现")},  // 148
    {0b1101, shell::trNoop("人、宠物、包裹出现")},  // 149
    {0b1110, shell::trNoop("车、宠物、包裹出现")},  // 150
    {0b1111, shell::trNoop("人、车、宠物、包裹出现")},  // 151
}};
constexpr int kFirstCode = 137;

}  // namespace

std::string toString(AIMessageType type) {
  constexpr std::array<std::string_view, 3> kNames{"aiCloud", "aiRavelin", "aiRecognize"};
  return "AIMessageType." + std::string(kNames.at(static_cast<size_t>(type)));
}

void AIRecognizeResult::transformTagsAndSummaryFromDZ(std::string_view code) {
  int value = -1;
  if (code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
    value = std::stoi(std::string(code)) - kFirstCode;
  if (value < 0 || value >= static_cast<int>(kCodes.size())) {
    tags = std::vector<std::string>{};
    summary = std::string();
    return;
  }
  const CodeRow& row = kCodes[static_cast<size_t>(value)];
  std::vector<std::string> found;
  for (size_t bit = 0; bit < kTags.size(); ++bit)
    if (row.targets & (1u << bit)) found.emplace_back(kTags[bit]);
  tags = std::move(found);
  summary = shell::AppTranslationService::translate(row.summaryKey);
}

std::optional<std::string> AIRecognizeResult::concatenateSummary(const nlohmann::json& targets) {
  const auto name = summaryNameFromServer(targets);
  if (!name) return std::nullopt;
  return shell::AppTranslationService::translate("有@name出现", shell::AppTranslationService::Params{{"name", *name}});
}

}  // namespace model
