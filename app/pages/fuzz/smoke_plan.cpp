// What the region list smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() {
  FuzzSmokePlan plan;
  for (const std::string& seed : corvaneFuzzSeeds()) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "{}[]\":,t"[rng() % 8] : rng()); };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>("{}[]\":,\\"[rng() % 8]));
  };
  return plan;
}
