// What the device parsers' smoke tests feed their fuzz targets: the target's seeds,
// mutated with the delimiters the parsers look for, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "ab=;\" \r\n"[rng() % 8] : rng()); };
  // A delimiter the parsers look for.
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>("=;\"#{}\x80"[rng() % 8]));
  };
  return plan;
}
