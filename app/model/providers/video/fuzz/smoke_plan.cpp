// What the video readers' smoke tests feed their fuzz targets: the target's seeds,
// mutated with playlist and JSON delimiters, and random bytes of the same kind.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan videoReadersSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  plan.inputs = 20000;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) {
    return static_cast<uint8_t>(rng() % 2 ? "{}[]\":,1#\n\r/"[rng() % 13] : rng());
  };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const char* const kEdits[] = {"null", "\"1\"", "[]", "{}", "-1", "1.5", "#EXTINF:", "URI=\"", "file:",
                                         "https://h/"};
    const std::string edit = kEdits[rng() % 10];
    bytes.insert(bytes.begin() + static_cast<long>(at), edit.begin(), edit.end());
  };
  return plan;
}
