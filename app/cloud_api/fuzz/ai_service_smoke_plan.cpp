// What the AI-service answers smoke test feeds its fuzz target: the seeds, mutated
// with the characters JSON and dates are made of.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan aiServiceSmokePlan(const std::vector<std::string>& seeds) {
  constexpr std::string_view kMarks = "{}[]\":,0123456789-+.:TZ eE";
  FuzzSmokePlan plan;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [kMarks](std::mt19937& rng) {
    return static_cast<uint8_t>(rng() % 4 ? kMarks[rng() % kMarks.size()] : rng());
  };
  plan.markEdit = [kMarks](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(kMarks[rng() % kMarks.size()]));
  };
  return plan;
}
