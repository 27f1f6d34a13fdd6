// What the push readers' smoke tests feed their fuzz targets: the target's seeds,
// mutated with JSON and Protocol Buffers fragments, and random bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan pushSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  plan.inputs = 20000;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const char* const kEdits[] = {"null", "\"\"", "[]", "{}", "\"AA==\"", "\x0a\x05", "\x12\x00", "\xff\xff\xff", "\"", "="};
    const std::string edit = kEdits[rng() % 10];
    bytes.insert(bytes.begin() + static_cast<long>(at), edit.begin(), edit.end());
  };
  return plan;
}
