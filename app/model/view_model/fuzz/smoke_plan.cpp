// What the AI rule codecs' smoke test feeds its fuzz target: the seeds mutated with
// JSON punctuation and the keys the readers look for, and random JSON-like bytes.
#include <string>
#include <string_view>

#include "fuzz_smoke.h"

FuzzSmokePlan aiRulesSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "{}[]:,\"0.-e"[rng() % 11] : rng()); };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static constexpr std::string_view kMarks[] = {"\"point\":[", "{\"x\":", "\"y\":", "1e308", "-0", "null", "1.5", "[]", "{}"};
    const std::string_view mark = kMarks[rng() % std::size(kMarks)];
    bytes.insert(bytes.begin() + static_cast<long>(at), mark.begin(), mark.end());
  };
  return plan;
}
