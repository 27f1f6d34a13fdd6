// What the model readers' smoke tests feed their fuzz targets: the target's seeds,
// mutated with JSON delimiters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan modelRecordsSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  plan.inputs = 5000;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "{}[]\":,1"[rng() % 8] : rng()); };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const char* const kEdits[] = {"null", "true", "\"1\"", "[]", "{}", "0", "-1", "1.5", "\"\""};
    const std::string edit = kEdits[rng() % 9];
    bytes.insert(bytes.begin() + static_cast<long>(at), edit.begin(), edit.end());
  };
  return plan;
}
