// What the mask smoke test feeds its fuzz target: the seeds, mutated with the
// characters the scanner stops at, and random bytes mostly drawn from them.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan maskSmokePlan(const std::vector<std::string>& seeds) {
  constexpr std::string_view kStops = "=:\"@/&#'\\{[]} \ntoken";
  FuzzSmokePlan plan;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [kStops](std::mt19937& rng) {
    return static_cast<uint8_t>(rng() % 4 ? kStops[rng() % kStops.size()] : rng());
  };
  plan.markEdit = [kStops](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(kStops[rng() % kStops.size()]));
  };
  return plan;
}
