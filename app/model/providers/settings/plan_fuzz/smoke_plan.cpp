// What the plan record reader's smoke test feeds its fuzz target: the seeds, mutated
// with record delimiters and plan values, and random record-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan planRecordSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  plan.inputs = 20000;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "=\n-1V_0"[rng() % 7] : rng()); };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const char* const kEdits[] = {"=-1\n", "=0\n", "=1\n", "=2147483648\n", "=-9223372036854775808\n", "V1_", "=\n"};
    const std::string edit = kEdits[rng() % 7];
    bytes.insert(bytes.begin() + static_cast<long>(at), edit.begin(), edit.end());
  };
  return plan;
}
